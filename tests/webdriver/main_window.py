"""Steps the main window's flows share: reading and pressing the page as a user does, the browser sign-in
that comes back through a second launch of the program, and a second server with a game in progress.

The suite's program and fake are shared: the fixtures here put back what the flows change (the fake's
servers, the keychain's token and the watched server) for the flows that run after them."""

import subprocess
import urllib.parse
import time

import pytest

from fake_control import FakeControl

API_ORIGIN = "https://api.tolvodunmo.app"
USER_ID = "1"
SECOND_SERVER_ID = "200"
SECOND_SERVER_NAME = "River City RP"
SECOND_LAUNCH_SECONDS = 60


def text_of(element):
    return (element.get_attribute("textContent") or "").strip()


def shown_texts(scope, selector):
    """The trimmed text of every element matching `selector` in `scope` (the driver or an element), read
    in one step so a page that redraws meanwhile cannot leave a stale element."""
    driver = getattr(scope, "parent", scope)
    within = None if scope is driver else scope
    return driver.execute_script(
        "return [...(arguments[1] || document).querySelectorAll(arguments[0])].map((e) => e.textContent.trim());",
        selector, within)


def find_button(scope, name):
    """The first button (or menu entry) whose accessible name, aria-label else its text, is `name`; or None."""
    driver = getattr(scope, "parent", scope)
    within = None if scope is driver else scope
    return driver.execute_script(
        "for (const b of (arguments[1] || document).querySelectorAll('button, [role=menuitem], [role=option]')) {"
        "  if ((b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0]) return b;"
        "}"
        "return null;", name, within)


def press(app, name, within=None, seconds=30):
    """Waits for the button called `name` and clicks it (finding it again if the page redrew it meanwhile)."""
    def pressed():
        button = find_button(within or app.driver, name)
        if button is None:
            return False
        button.click()
        return True
    app.wait_for(pressed, seconds, f"no button {name!r} to press")


def heading(app, name, seconds=30):
    return app.wait_for(lambda: name in shown_texts(app.driver, "h1, h2"), seconds, f"the heading {name!r} never showed")


def settled(app, selector, still=True, seconds=30):
    """Waits until the element has finished appearing (fully opaque and, when `still`, at its place) and
    gives it."""
    return app.wait_for(lambda: app.driver.execute_script(
        "const e = document.querySelector(arguments[0]);"
        "if (!e) return null;"
        "const style = getComputedStyle(e);"
        "const placed = !arguments[1] || (['none', 'matrix(1, 0, 0, 1, 0, 0)'].includes(style.transform)"
        " && ['none', '0px'].includes(style.translate) && ['none', '1'].includes(style.scale));"
        "return style.opacity === '1' && placed ? e : null;",
        selector, still), seconds, f"{selector} never settled")


def screenshot(app, name):
    """The current window once what the page holds now has been painted (WebKit's snapshot shows the last
    painted frame)."""
    app.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));")
    return app.screenshot(name)


def boot_cover_gone(driver):
    return driver.execute_script("return !document.querySelector(\"[data-test='boot-cover']\");")


def second_launch(app, *arguments):
    """Starts the program again, as the desktop does for a link; the running instance takes it over."""
    finished = subprocess.run([app.world.binary, *arguments], env=app.world.environment, capture_output=True,
                              text=True, timeout=SECOND_LAUNCH_SECONDS)
    assert finished.returncode == 0, finished.stderr


def signed_in_record(driver):
    """The stored sign-in record of the pages (local storage), or None."""
    return driver.execute_script("const t = localStorage.getItem('tolvo.session'); return t && JSON.parse(t);")


def start_browser_sign_in(app):
    """Presses "Continue with Discord" and waits for the sign-in page to reach the browser; gives its address."""
    before = len(app.world.request("opened"))
    press(app, "Continue with Discord")
    opened = app.wait_for(lambda: app.world.request("opened")[before:], 30, "the sign-in page never reached the browser")
    assert "/desktop/sign-in?request=" in opened[0], opened
    return opened[0]


def finish_browser_sign_in(app, fake, address):
    """The browser's step at the fake, and its link handed to the program by a second launch."""
    request = urllib.parse.parse_qs(urllib.parse.urlparse(address).query)["request"][0]
    link = fake.complete_sign_in(request)["link"]
    assert link.startswith("tolvo://auth?ticket="), link
    second_launch(app, link)
    to_server_list(app)


def settings_shown(driver):
    return bool(driver.find_elements("css selector", "nav[aria-label='Settings']"))


def to_server_list(app):
    """Waits for the signed-in page and goes on to the server list: a sign-in comes back to the screen that
    showed at sign-out, which may be a settings tab."""
    def arrived():
        if "Your Servers" in shown_texts(app.driver, "h1"):
            return True
        back = app.driver.find_elements("css selector", "[data-test='settings-back']")
        if back:
            back[0].click()
        return False
    app.wait_for(arrived, 30, "the server list never showed after the sign-in")


def sign_in_through_browser(app, fake):
    """From the sign-in screen to the server list."""
    finish_browser_sign_in(app, fake, start_browser_sign_in(app))


def mod_panel_shown(driver):
    return driver.execute_script("return !!document.querySelector(\"[role='region'][aria-label='Mod Panel']\");")


def open_second_server(app):
    """From the server list into the second server's mod panel, once its boot cover has gone."""
    row = app.wait_for(lambda: app.driver.execute_script(
        "return [...document.querySelectorAll(\"[data-test='server-row']\")].find("
        "  (row) => row.querySelector(\"[data-test='server-name']\").textContent === arguments[0]);", SECOND_SERVER_NAME),
        30, "the server list has no row for the second server")
    row.click()
    app.wait_for(lambda: mod_panel_shown(app.driver), 30, "the mod panel never opened")
    app.wait_for(lambda: boot_cover_gone(app.driver), 30, "the boot cover never left")


def signed_in_on_second_server(app, fake):
    """Signed in afresh through the browser and in the second server's mod panel, its three players shown."""
    driver = on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    open_second_server(app)
    app.wait_for(lambda: "3 players in game" in shown_texts(driver, "h2"), 30, "the players never showed")


def sign_out(app):
    press(app, "Account")
    press(app, "Sign Out")
    heading(app, "Sign in to Tolvo")


def on_sign_in_screen(app):
    """Waits until the boot cover has gone and the sign-in screen shows, signing out whoever is signed in."""
    driver = app.switch_to("main")
    screens = ("Sign in to Tolvo", "Your Servers", "Mod Panel")

    def settled():
        shown = set(shown_texts(driver, "h1")) | {el.get_attribute("aria-label") for el in
                                                   driver.find_elements("css selector", "[role='region']")}
        return boot_cover_gone(driver) and (bool(shown & set(screens)) or settings_shown(driver))
    app.wait_for(settled, 60, "the main page never settled on a screen")
    if find_button(driver, "Account") is not None:
        sign_out(app)
    heading(app, "Sign in to Tolvo")
    return driver


def page_shown_later(driver, milliseconds):
    """The page becomes visible again as if `milliseconds` had passed: its monotonic clock runs that far ahead
    only while the page handles the event, so animations that started before or start after keep their time."""
    driver.execute_script(
        "const real = performance.now;"
        "performance.now = () => real.call(performance) + arguments[0];"
        "try { document.dispatchEvent(new Event('visibilitychange')); } finally { performance.now = real; }",
        milliseconds)


def now_seconds():
    return int(time.time())


def second_server():
    """A server with a game in progress: three players on the map, a queue, a kill, a join and a moderator
    call, one earlier punishment, another moderator on duty and the map of River City."""
    now = now_seconds()
    builder = {"id": 501, "username": "Builderman"}
    rat = {"id": 777, "username": "RiverRat"}
    return {
        "id": SECOND_SERVER_ID,
        "name": SECOND_SERVER_NAME,
        "icon": None,
        "staff": {USER_ID: "admin"},
        "erlc": {
            "status": {"name": SECOND_SERVER_NAME, "joinKey": "rcrp"},
            "players": [
                {"id": 501, "username": "Builderman", "team": "Police", "callsign": "1A-12", "permission": "Normal",
                 "staff": False, "location": {"x": 1200, "z": 900, "postal": "204", "street": "Main St"}},
                {"id": 777, "username": "RiverRat", "team": "Civilian", "callsign": None,
                 "permission": "Server Moderator", "staff": True, "location": {"x": 3400, "z": 1500}},
                {"id": 900, "username": "StaffMember", "team": "Sheriff", "callsign": "S-4",
                 "permission": "Server Administrator", "staff": True, "location": {"x": 2200, "z": 2600}},
            ],
            "queue": [{}],
            "killLogs": [{"at": now - 120, "killer": builder, "killed": rat}],
            "joinLogs": [{"at": now - 600, "player": rat, "joined": True}],
            "modCalls": [{"at": now - 300, "caller": rat, "moderator": None}],
        },
        "map": {
            "images": {"fall": {"postals": "https://tolvodunmo.app/maps/fall-postals.png",
                                "blank": "https://tolvodunmo.app/maps/fall.png"}},
            "season": "fall",
            "postals": True,
            "zones": [{"id": "aop", "name": "River City", "kind": "aop", "color": "#22c55e",
                       "points": [[500, 500], [3000, 500], [3000, 3000], [500, 3000]]}],
        },
        "punishments": [{
            "id": "p1", "username": "RiverRat", "robloxId": "777", "type": "Warning", "reason": "Reckless driving",
            "moderatorId": USER_ID, "moderator": "staff", "issuedAt": now - 3600, "expiresAt": None, "active": True,
            "temporary": False, "liftedEarly": False,
        }],
        "shifts": [{"id": "s1", "userId": "2", "nickname": "Kay", "type": "Patrol", "startedAt": now - 1800}],
        "members": [{"id": "2", "displayName": "Kay", "avatar": None}],
    }


@pytest.fixture(scope="module")
def fake(app):
    return FakeControl(app.world.environment)


@pytest.fixture(scope="module")
def with_second_server(fake):
    """The signed-in user is staff of a second server too, and the browser sign-in signs them in; the
    fake's servers and sign-in settings come back afterwards."""
    before = fake.state()
    fake.patch_state({"servers": before["servers"] + [second_server()], "signIn": {"userId": USER_ID, "error": None}})
    yield
    fake.patch_state({"servers": before["servers"], "signIn": before["signIn"]})


@pytest.fixture(scope="module")
def left_as_found(app):
    """Signs out at the end and, when the program was signed in and watching for the other flows before,
    prepares it again (the page's sign-out removes the keychain's token, ends the session at the service and
    stops the roster watch; preparing starts all three anew)."""
    app.switch_to("main")
    token = app.invoke("session_token")
    yield
    on_sign_in_screen(app)
    if token.get("ok") and token.get("value"):
        app.world.request("prepare")
