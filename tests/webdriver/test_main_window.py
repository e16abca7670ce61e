"""The main window in the real program: the browser sign-in brought back by a second launch, the server
list, a server's live stream and roster watch, sign-out; the sign-in surviving a reload and a restart; the
boot cover, an offered update and the crash screen."""

import os
import re

import pytest

from tolvo_webdriver import WorldError
from update_offer import MANIFEST_PATH, PACKAGE_PATH, offered_update

from main_window import (  # noqa: F401 (fixtures)
    SECOND_SERVER_ID, SECOND_SERVER_NAME, boot_cover_gone, fake, find_button, finish_browser_sign_in, heading,
    left_as_found, mod_panel_shown, on_sign_in_screen, open_second_server, page_shown_later, press, screenshot,
    settings_shown, settled, shown_texts, sign_in_through_browser, sign_out, signed_in_record,
    start_browser_sign_in, with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

REFUSED_ON_COVER = "This update can't install by itself. Download the latest version from tolvodunmo.app to keep using Dunmo."
REFUSED_ON_CARD = "This update can't install by itself. Download the latest version from tolvodunmo.app."


def latest_seq(fake):
    logged = fake.requests()
    return logged[-1]["seq"] if logged else 0


def roster_requests_since(fake, server_id, seq):
    return [entry for entry in fake.requests(host="api", method="GET", path=f"/v1/servers/{server_id}/erlc/players")
            if entry["seq"] > seq]


def test_sign_in_by_link_then_a_server_with_its_live_stream_then_sign_out(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    screenshot(app, "main-sign-in")

    redeemed = len(fake.requests(method="POST", path="/v1/oauth/desktop/redeem"))
    address = start_browser_sign_in(app)
    assert find_button(driver, "Waiting for Discord") is not None
    screenshot(app, "main-waiting-for-discord")

    finish_browser_sign_in(app, fake, address)
    app.wait_for(lambda: shown_texts(driver, "[data-test='server-name']") == ["Main", SECOND_SERVER_NAME], 30,
                 "the server list never showed both servers")
    assert len(fake.requests(method="POST", path="/v1/oauth/desktop/redeem")) == redeemed + 1
    # The token lives in the keychain, the stored record has none.
    token = app.invoke("session_token")["value"]
    assert token
    record = signed_in_record(driver)
    assert record["user"]["id"] == "1" and "session" not in record
    screenshot(app, "main-server-list")

    before = latest_seq(fake)
    open_second_server(app)
    assert signed_in_record(driver)["guildId"] == SECOND_SERVER_ID
    app.wait_for(lambda: fake.open_streams().get(SECOND_SERVER_ID, 0) >= 1, 30, "no live stream was open")
    # Nothing else watches this server: its roster requests come from the page's watch_roster.
    watched = app.wait_for(lambda: roster_requests_since(fake, SECOND_SERVER_ID, before), 30,
                           "the program never watched the chosen server's roster")
    assert watched[0]["headers"]["x-session"] == token
    screenshot(app, "main-mod-panel")

    sign_out(app)
    assert app.invoke("session_token")["value"] is None
    assert signed_in_record(driver) is None
    assert len(fake.requests(method="POST", path="/v1/oauth/logout")) >= 1


def test_a_sign_in_after_signing_out_in_settings_goes_on_to_the_server_list(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    press(app, "Account")
    press(app, "Settings")
    app.wait_for(lambda: settings_shown(driver), 30, "the settings never opened")
    sign_out(app)
    # The page comes back to the settings tab it showed; the sign-in step goes on from there.
    sign_in_through_browser(app, fake)
    assert not settings_shown(driver)
    sign_out(app)


def test_a_reload_keeps_the_user_signed_in_behind_the_boot_cover(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    open_second_server(app)

    # A slow update check holds the cover up long enough to see it.
    stall = fake.add_failure({"host": "web", "method": "GET", "path": MANIFEST_PATH, "times": 1,
                              "action": {"kind": "stall", "ms": 4000}})
    try:
        driver.refresh()
        app.wait_for(lambda: shown_texts(driver, "[data-test='boot-cover'] [data-test='boot-text']") == ["Checking for updates"], 30,
                     "no boot cover checking for updates after the reload")
        settled(app, "[data-test='boot-icon']", still=False)  # it keeps breathing
        screenshot(app, "main-boot-cover")
    finally:
        fake.remove_failure(stall)
    app.wait_for(lambda: boot_cover_gone(driver), 60, "the boot cover never left")
    app.wait_for(lambda: mod_panel_shown(driver), 30, "the reload did not come back to the server")
    assert find_button(driver, "Account") is not None
    assert shown_texts(driver, "[data-test='server-switcher-label']") == [SECOND_SERVER_NAME]


def test_a_restart_keeps_the_user_signed_in_with_the_token_in_the_keychain(main, fake):
    app = main
    on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    open_second_server(app)
    token = app.invoke("session_token")["value"]

    # Quitting as the tray's Quit does lets the program end in order, then it starts again in the same home.
    try:
        app.control({"op": "invoke", "window": "main", "cmd": "quit_app", "timeoutMs": 2000})
    except WorldError:
        pass  # the program may be gone before it answers
    app.restart()
    driver = app.switch_to("main")
    app.wait_for(lambda: mod_panel_shown(driver), 60, "the restarted program did not come back to the server")
    app.wait_for(lambda: boot_cover_gone(driver), 30, "the boot cover never left")
    assert shown_texts(driver, "[data-test='server-switcher-label']") == [SECOND_SERVER_NAME]
    assert app.invoke("session_token")["value"] == token
    assert "session" not in signed_in_record(driver)
    sign_out(app)


def test_an_offered_update_shows_on_the_update_card_and_the_boot_cover(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    with offered_update(fake, {"body": "package bytes"}):
        # The card checks again when the window comes back after two minutes or more.
        page_shown_later(driver, 200_000)
        card = app.wait_for(lambda: driver.find_elements("css selector", "[role='status'][aria-label='Update required']"), 30, "no update card")[0]
        app.wait_for(lambda: shown_texts(driver, "[aria-label='Update required'] [data-test='update-text']") == [REFUSED_ON_CARD], 60,
                     "the update card never said the update was refused")
        assert shown_texts(driver, "[data-test='update-version']") == ["Tolvo Dunmo 2.0.0"]
        assert find_button(card, "Download from tolvodunmo.app") is not None
        assert fake.requests(host="web", method="GET", path=PACKAGE_PATH), "the package was never downloaded"
        settled(app, "[role='status'][aria-label='Update required']")
        screenshot(app, "main-update-banner")

        driver.refresh()
        app.wait_for(lambda: shown_texts(driver, "[data-test='boot-cover'] [data-test='boot-text']") == [REFUSED_ON_COVER], 60,
                     "the boot cover never said the update was refused")
        assert find_button(driver, "Download from tolvodunmo.app") is not None
        assert find_button(driver, "Try again") is None
        screenshot(app, "main-boot-update-refused")
    driver.refresh()
    on_sign_in_screen(app)


def crash_place(app):
    """The function that the last "crashed in" line of the diagnostic log names."""
    records = app.invoke("diagnostic_log")
    assert records["ok"], records
    lines = [record["message"] for record in records["value"] if "Tolvo Dunmo crashed in " in record["message"]]
    assert lines, "no crash line in the diagnostic log"
    found = re.search(r"Tolvo Dunmo crashed in ([^@\s(]+)", lines[-1])
    assert found, lines[-1]
    return found.group(1)


def page_component_names():
    """Names of the functions and classes that the pages' sources declare."""
    root = os.path.join(os.path.dirname(__file__), "..", "..", "web", "src")
    names = set()
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".tsx"):
                with open(os.path.join(folder, name), encoding="utf-8") as source:
                    names.update(re.findall(r"(?:function|class|const)\s+([A-Z]\w+)", source.read()))
    return names


def test_a_render_failure_shows_the_crash_screen_and_a_reload_comes_back_signed_in(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    open_second_server(app)
    app.wait_for(lambda: "3 players in game" in shown_texts(driver, "h2"), 30, "the players never showed")

    # A fault injected into the page: sorting the player list throws while the list renders.
    driver.execute_script(
        "String.prototype.localeCompare = function () { throw new Error('The player list could not be sorted'); };")
    # "r" keeps RiverRat and StaffMember, two staff players that only their names can order.
    driver.find_element("css selector", "input[aria-label='Search players']").send_keys("r")
    heading(app, "Something broke.")
    assert shown_texts(driver, "[data-test='crash-message']") == ["The player list could not be sorted"]
    screenshot(app, "main-crash")
    # The log line says where it broke by the component's own name, not a minified one.
    place = crash_place(app)
    assert place in page_component_names(), f"the crash was logged in {place!r}, which is no component of the pages"

    press(app, "Reload Tolvo Dunmo")
    app.wait_for(lambda: mod_panel_shown(driver), 60,
                 "the reload did not come back to the server")
    app.wait_for(lambda: boot_cover_gone(driver), 30, "the boot cover never left")
    sign_out(app)
