"""Alerts and presence in the real program against the fake service and the world's desktop peers: the
Discord client's socket shows the server while the user is on duty on the service and goes back to the
dashboard when the shift ends (and is cleared with Rich presence off); a call for a moderator pushed by the
service reaches the desktop's notification server only while the main window is in the background."""

import pytest

from main_window import (  # noqa: F401 (fixtures)
    SECOND_SERVER_ID, SECOND_SERVER_NAME, USER_ID, fake, left_as_found, now_seconds, signed_in_on_second_server,
    screenshot, shown_texts, with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

PEER_SECONDS = 60
DASHBOARD = {"name": "Tolvo Dunmo", "details": "Scrolling the Dashboard"}


@pytest.fixture(scope="module")
def panel(app, fake):
    signed_in_on_second_server(app, fake)
    yield app
    app.switch_to("main")
    # The flows after these count the toasts they raise.
    dismiss_toasts(app)


def dismiss_toasts(app):
    app.wait_for(lambda: app.driver.execute_script(
        "const buttons = [...document.querySelectorAll(\"[data-test='toast-region'] button[aria-label='Dismiss']\")];"
        "for (const button of buttons) button.click();"
        "return buttons.length === 0;"), 30, "the alert toasts never went")


def activities(app):
    return app.world.request("discord")


def last_activity(app):
    shown = activities(app)
    return shown[-1] if shown else "nothing yet"


def button_labels(activity):
    return [button["label"] for button in activity.get("buttons", [])]


def wait_for_activity(app, wanted, what, buttons=None):
    """Waits until the Discord peer's latest activity has the fields of `wanted` (None: a clear) and, when
    given, these button labels; gives it."""
    def matches():
        activity = last_activity(app)
        if wanted is None:
            return activity is None
        return (isinstance(activity, dict) and all(activity.get(key) == value for key, value in wanted.items())
                and (buttons is None or button_labels(activity) == buttons))
    app.wait_for(matches, PEER_SECONDS, f"{what}; the Discord peer shows {last_activity(app)!r}")
    return last_activity(app)


def set_own_shift(fake, **fields):
    """Gives the signed-in user's shift on the second server these fields, as another client of the service would."""
    servers = fake.state()["servers"]
    server = next(record for record in servers if record["id"] == SECOND_SERVER_ID)
    others = [shift for shift in server["shifts"] if shift["userId"] != USER_ID]
    mine = next((shift for shift in server["shifts"] if shift["userId"] == USER_ID),
                {"id": "s-own", "userId": USER_ID, "type": "Patrol", "startedAt": now_seconds() - 60})
    server["shifts"] = others + [{**mine, **fields}]
    fake.patch_state({"servers": servers})


def set_rich_presence(app, on):
    settings = app.invoke("snapshot")["value"]["settings"]
    settings["behaviour"]["richPresence"] = on
    assert app.invoke("update_settings", {"settings": settings})["ok"]


def main_visible(app):
    return app.control({"op": "window", "window": "main"}).get("visible")


def has_focus(driver):
    return driver.execute_script("return document.hasFocus();")


def test_discord_shows_the_server_while_on_duty_and_the_dashboard_after_the_shift(panel, fake):
    wait_for_activity(panel, DASHBOARD, "the dashboard activity never reached Discord")

    set_own_shift(fake, active=True, onBreak=False)
    # The server's join code follows from the game server's status, read once the user is on duty.
    on_duty = wait_for_activity(panel, {"name": f"{SECOND_SERVER_NAME} with Tolvo", "details": "On Duty"},
                                "going on duty at the service never reached Discord", ["Tolvo", "Join Server"])
    assert on_duty["buttons"][1]["url"].endswith("/join/rcrp"), on_duty

    set_own_shift(fake, active=False, endedAt=now_seconds())
    wait_for_activity(panel, DASHBOARD, "the end of the shift never reached Discord", ["Tolvo"])

    # The settings reach the page through its snapshot, read while the window has focus.
    panel.wait_for(lambda: has_focus(panel.driver), 30, "the main window never had focus")
    set_rich_presence(panel, False)
    try:
        wait_for_activity(panel, None, "switching Rich presence off never cleared the activity")
    finally:
        set_rich_presence(panel, True)
    wait_for_activity(panel, DASHBOARD, "switching Rich presence on again never showed the activity")


def test_a_mod_call_reaches_the_desktop_only_while_the_main_window_is_in_the_background(panel, fake):
    driver = panel.driver
    panel.wait_for(lambda: has_focus(driver), 30, "the main window never had focus")
    panel.wait_for(lambda: SECOND_SERVER_ID in fake.open_streams(), 30, "the page never opened the live stream")
    before = len(panel.world.request("notifications"))

    # In front: the toast is enough.
    fake.request("POST", f"servers/{SECOND_SERVER_ID}/events",
                 {"event": "modcall", "data": {"call": {"caller": {"id": 777, "username": "RiverRat"}, "moderator": None}}})
    panel.wait_for(lambda: "RiverRat needs a moderator" in shown_texts(driver, "[data-test='toast-title']"), 30,
                   "no toast for the call in front")
    screenshot(panel, "alerts-modcall-toast")

    # Hidden in the tray: the desktop hears of it.
    driver.execute_script("arguments[0].click()", driver.find_element("css selector", "[data-test='window-close']"))
    panel.wait_for(lambda: not main_visible(panel), 30,
                   "closing the main window never hid it to the tray")
    try:
        panel.wait_for(lambda: not has_focus(driver), 30, "the hidden main window kept its focus")
        fake.request("POST", f"servers/{SECOND_SERVER_ID}/events",
                     {"event": "modcall", "data": {"call": {"caller": {"id": 501, "username": "Builderman"}, "moderator": None}}})
        shown = panel.wait_for(lambda: panel.world.request("notifications")[before:], 30,
                               "the call never reached the notification server")
    finally:
        assert panel.invoke("show_main")["ok"]
        panel.wait_for(lambda: main_visible(panel), 30,
                       "the main window never came back")
    assert shown == [{"app": "Tolvo Dunmo", "summary": "Builderman needs a moderator", "body": f"From {SECOND_SERVER_NAME}"}]
