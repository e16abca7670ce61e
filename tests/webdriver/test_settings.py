"""The settings screen in the real program: a setting and a new capture shortcut changed from the pages
survive a restart, in settings.json and keybinds.json and in effect (the new shortcut reads a name over the
test game); a combination another X client holds brings up the conflict box; each tab as it looks, and the
History page's "Copy as" choosing the same format twice."""

import json
import os

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select

from tolvo_webdriver import WorldError

from main_window import (  # noqa: F401 (fixtures)
    boot_cover_gone, find_button, heading, left_as_found, mod_panel_shown, press, screenshot, shown_texts, text_of)

pytestmark = pytest.mark.usefixtures("left_as_found")

SERVER_ID = "100"
SESSION = {"expiresAt": 4000000000, "user": {"id": "1", "username": "staff", "displayName": "Staff", "avatar": None},
           "guildId": SERVER_ID}
NEW_SHORTCUT = "CommandOrControl+Alt+K"
NEW_SHORTCUT_KEYS = "Ctrl+Alt+K"
HELD_ELSEWHERE = "Ctrl+Alt+J"
PAGE_NOTICE = "The shift didn't start: Tolvo could not be reached."
TABS = [("general", "General", "General"), ("overlay", "Overlay", "Overlay"), ("capture", "Capture", "Capture"),
        ("keybinds", "Keybinds", "Keybinds"), ("notifications", "Alerts", "Alerts"),
        ("inbox", "Notifications", "Notifications"), ("history", "History", "History"), ("logs", "Logs", "Logs")]


def data_file(app, name):
    with open(os.path.join(app.world.environment["XDG_DATA_HOME"], "app.tolvo.dunmo", name)) as stored:
        return json.load(stored)


def snapshot(app):
    return app.invoke("snapshot")["value"]


def in_mod_panel(app):
    """The main window on the test server's mod panel, from the sign-in the world prepared."""
    driver = app.switch_to("main")
    driver.execute_script("localStorage.setItem('tolvo.session', arguments[0]);", json.dumps(SESSION))
    driver.refresh()
    return on_mod_panel(app)


def on_mod_panel(app):
    driver = app.switch_to("main")
    app.wait_for(lambda: mod_panel_shown(driver), 60, "the mod panel of the test server never showed")
    app.wait_for(lambda: boot_cover_gone(driver), 60, "the boot cover never left")
    return driver


def open_settings(app):
    press(app, "Account")
    press(app, "Settings")
    heading(app, "General")


def open_tab(app, label, title):
    nav = app.driver.find_element("css selector", "nav[aria-label='Settings']")
    press(app, label, within=nav)
    heading(app, title)
    app.wait_for(lambda: shown_texts(app.driver, "nav[aria-label='Settings'] [aria-current='page']") == [label], 30,
                 f"the {label} tab was never marked as the open one")


def keycaps(app, label):
    return app.driver.execute_script(
        "const b = document.querySelector(`[aria-label=\"Change keybind for ${arguments[0]}\"]`);"
        "return b && [...b.querySelectorAll('kbd')].map((k) => k.textContent);", label)


def images_loaded(app, selector):
    """Whether every image `selector` finds has loaded and been decoded, so a screenshot shows it."""
    return app.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "const found = [...document.querySelectorAll(arguments[0])];"
        "if (found.length === 0) { done(false); return; }"
        "Promise.all(found.map((image) => image.decode())).then(() => done(true), () => done(false));", selector)


def chord(app, *keys):
    """Presses the keys together, as a user holds modifiers and then presses the key."""
    actions = ActionChains(app.driver)
    for key in keys[:-1]:
        actions.key_down(key)
    actions.send_keys(keys[-1])
    for key in reversed(keys[:-1]):
        actions.key_up(key)
    actions.perform()


def copy_usernames_twice(app, username):
    """Selects the History row of `username` and copies it with "Copy as", the same format twice: WebKit
    reports a choice repeated on one drop-down only once, so each choice must run on its own."""
    press(app, f"Select {username}")
    for choice in ("first", "second"):
        placeholder = f"before the {choice} choice"
        assert app.invoke("plugin:clipboard-manager|write_text", {"text": placeholder})["ok"]
        app.wait_for(lambda: app.world.request("clipboard") == placeholder, 30, "the clipboard never took the placeholder")
        menu = app.wait_for(lambda: app.driver.find_elements("css selector", "select[aria-label='Copy as']"), 30,
                            "no Copy as menu for the selection")[0]
        Select(menu).select_by_value("usernames")
        app.wait_for(lambda: app.world.request("clipboard") == username, 30, f"the {choice} Copy as copied nothing")
        app.wait_for(lambda: shown_texts(app.driver, "select[aria-label='Copy as'] option:checked") == ["Copy as"], 30,
                     f"the menu never showed Copy as again after the {choice} choice")
    press(app, "Cancel")
    app.wait_for(lambda: not app.driver.find_elements("css selector", "select[aria-label='Copy as']"), 30,
                 "the selection never ended")


def overlay_shows(app, name):
    if not app.control({"op": "window", "window": "overlay"}).get("visible"):
        return False
    state = app.control({"op": "invoke", "window": "main", "cmd": "overlay_state", "timeoutMs": 2000})
    value = state.get("value") or {}
    return value.get("stage") == "done" and value.get("candidate", {}).get("username") == name


@pytest.fixture
def restored(app):
    """Puts back the settings and shortcuts the flow changes, lets go of any held key and closes the settings
    screen."""
    app.switch_to("main")
    before = snapshot(app)
    yield
    try:
        app.world.request("release_keys")
    except WorldError:
        pass
    app.switch_to("main")
    after = snapshot(app)
    for keybind in after["keybinds"]["capture"]:
        if keybind["id"] not in {k["id"] for k in before["keybinds"]["capture"]}:
            app.invoke("delete_capture_keybind", {"id": keybind["id"]})
    for keybind in before["keybinds"]["global"]:
        app.invoke("save_global_keybind", keybind)
    app.invoke("update_settings", {"settings": before["settings"]})
    app.invoke("dismiss_overlay")
    back = app.driver.find_elements("css selector", "[data-test='settings-back']")
    if back:
        back[0].click()
        app.wait_for(lambda: not app.driver.find_elements("css selector", "[data-test='settings-back']"), 30,
                     "the settings screen never closed")


def test_a_setting_and_a_shortcut_changed_in_settings_survive_a_restart_and_work(signed_in, restored):
    app = signed_in
    in_mod_panel(app)
    open_settings(app)
    assert shown_texts(app.driver, "nav[aria-label='Settings'] [data-test='settings-back']") == ["Mod Panel"]

    open_tab(app, "Overlay", "Overlay")
    press(app, "Bottom Right")
    app.wait_for(lambda: snapshot(app)["settings"]["behaviour"]["overlayPosition"] == "bottomRight", 30,
                 "the overlay position was never saved")

    open_tab(app, "Keybinds", "Keybinds")
    press(app, "Add")
    app.wait_for(lambda: keycaps(app, "new capture shortcut") == [], 30, "the new shortcut's recorder never showed")
    chord(app, Keys.CONTROL, Keys.ALT, "k")
    app.wait_for(lambda: keycaps(app, "Shortcut 2") == ["Alt", "Ctrl", "K"], 30, "the recorded shortcut never showed")
    assert NEW_SHORTCUT in [k["combo"] for k in snapshot(app)["keybinds"]["capture"]]

    app.restart()
    on_mod_panel(app)
    assert data_file(app, "settings.json")["behaviour"]["overlayPosition"] == "bottomRight"
    stored = data_file(app, "keybinds.json")["capture"]
    assert [k["combo"] for k in stored if not k["isPrimary"]] == [NEW_SHORTCUT], stored

    # Verified with Roblox, so the history entry keeps the player's avatar (the `restored` fixture turns it off).
    settings = snapshot(app)["settings"]
    settings["behaviour"]["verifyWithRoblox"] = True
    assert app.invoke("update_settings", {"settings": settings})["ok"]
    app.world.request("capture", name="Builderman", keys=NEW_SHORTCUT_KEYS)
    app.wait_for(lambda: overlay_shows(app, "Builderman"), 90, "the new shortcut never read the name over the game")
    app.invoke("dismiss_overlay")

    app.switch_to("main")
    open_settings(app)
    for tab, label, title in TABS:
        open_tab(app, label, title)
        if tab == "history":
            app.wait_for(lambda: "@Builderman" in " ".join(shown_texts(app.driver, "[data-test='history-details']")), 30,
                         "the capture never showed in the history")
            # The avatar from the profile, not the application's placeholder picture.
            app.wait_for(lambda: images_loaded(app, "[data-test='history-row'] img[src^='https://']"), 30,
                         "the row's avatar never loaded")
            copy_usernames_twice(app, "Builderman")
        if tab == "logs":
            # A notice as the pages write one, through the real log bridge into the program's log ring.
            logged = app.invoke("plugin:log|log", {"level": 4, "message": f"[notice] {PAGE_NOTICE}"})
            assert logged["ok"], logged
            app.wait_for(lambda: PAGE_NOTICE in shown_texts(app.driver, "[data-test='log-text']"), 30,
                         "the page's notice never showed on the Logs page")
        screenshot(app, f"settings-{tab}")


def test_a_combination_another_program_holds_shows_the_conflict_box(signed_in, restored):
    app = signed_in
    in_mod_panel(app)
    app.world.request("hold_keys", keys=HELD_ELSEWHERE)
    open_settings(app)
    open_tab(app, "Keybinds", "Keybinds")
    before = keycaps(app, "Copy Username")
    press(app, "Change keybind for Copy Username")
    chord(app, Keys.CONTROL, Keys.ALT, "j")
    alert = app.wait_for(lambda: shown_texts(app.driver, "[role='alert']"), 30, "the conflict box never showed")
    assert alert == ["That combination is already taken. Press a different one."]
    assert keycaps(app, "Copy Username") == before
    global_combos = {k["action"]: k["combo"] for k in snapshot(app)["keybinds"]["global"]}
    assert global_combos["copyUsername"] != "CommandOrControl+Alt+J"
    screenshot(app, "settings-keybinds-conflict")
