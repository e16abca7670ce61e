"""The overlay card after a capture over the test game: the real page in the real overlay window, its
log panels against the fake service, with keys as a moderator presses them; each state checked on the X
screen itself, without a compositing manager and with one."""

import json
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from screen_grab import GOOD, SURFACE, WARN, count_colour, drawn, overlay_parts, screens_with_and_without_compositor

SERVER_ID = "100"
SESSION = {"expiresAt": 4000000000, "user": {"id": "1", "username": "staff"}, "guildId": SERVER_ID}
# A part counts as drawn once most of its box shows its fill; the in-game dot is a 14-pixel circle, the
# warning triangle a 13-pixel outline.
FILLED = 0.3
DOT_PIXELS = 60
TRIANGLE_PIXELS = 10


def card_text(driver, selector):
    # textContent, read in one step: WebKit's driver reports no visible text for elements drawn with
    # transforms, and an element found in one command may be replaced before the next.
    return driver.execute_script("const found = document.querySelector(arguments[0]); return found && found.textContent;",
                                 selector)


def press(driver, *keys):
    ActionChains(driver).send_keys(*keys).perform()


def filled(path, rect):
    return drawn(path, rect, SURFACE, FILLED)


def shows_result_at(path, card):
    return filled(path, card) and count_colour(path, GOOD, card) >= DOT_PIXELS


def shows_result(path, window):
    return shows_result_at(path, overlay_parts(window)["card"])


def shows_loading(path, window):
    card = overlay_parts(window)["card"]
    return filled(path, card) and count_colour(path, GOOD, card) == 0 and count_colour(path, WARN, card) == 0


def shows_error(path, window):
    card = overlay_parts(window)["card"]
    return filled(path, card) and count_colour(path, WARN, card) >= TRIANGLE_PIXELS


def shows_panel(side):
    def shows(path, window):
        parts = overlay_parts(window, create_open=side == "create")
        return shows_result_at(path, parts["card"]) and filled(path, parts[side])
    return shows


def overlay_visible(app):
    return app.control({"op": "window", "window": "overlay"}).get("visible")


def signed_in_overlay(app):
    # The sign-in record the main window keeps after choosing the server; the overlay follows it through the
    # storage event that other windows' changes raise.
    app.switch_to("main").execute_script("localStorage.setItem('tolvo.session', arguments[0]);", json.dumps(SESSION))
    driver = app.switch_to("overlay")
    assert driver.current_url == "tolvo-app://localhost/overlay.html"
    return driver


def dismiss(app, driver):
    press(driver, Keys.ESCAPE)
    app.wait_for(lambda: not overlay_visible(app), 30, "Escape never dismissed the card")


def punishments_posted(app):
    return app.world.request("fake", method="requests", filter=f"host=api&method=POST&path=/v1/servers/{SERVER_ID}/punishments")


def set_behaviour(app, **values):
    """Changes these behaviour settings and gives what they were."""
    app.switch_to("main")
    settings = app.invoke("snapshot")["value"]["settings"]
    before = {name: settings["behaviour"][name] for name in values}
    settings["behaviour"].update(values)
    updated = app.invoke("update_settings", {"settings": settings})
    assert updated["ok"], updated
    return before


@pytest.fixture
def card_stays(app):
    """The result card stays until the flow closes it: on a busy machine the flow's screen grabs can outlast
    the longest automatic hide (30 s), and a screenshot of the hidden window never returns."""
    before = set_behaviour(app, dismissAfterMs=0)
    yield
    set_behaviour(app, **before)


def test_overlay_card_shows_the_capture_and_logs_a_punishment(signed_in, card_stays):
    app = signed_in
    driver = signed_in_overlay(app)

    app.world.request("capture", name="Builderman")
    app.wait_for(lambda: overlay_visible(app), 90, "the overlay never showed")
    app.wait_for(lambda: card_text(driver, ".ov-card .ov-name") == "Builderman", 90, "the card never showed the name")
    app.wait_for(lambda: card_text(driver, ".ov-card .ov-id-line") == "501", 30, "the card never showed the Roblox id")
    app.wait_for(lambda: "Police" in (card_text(driver, ".ov-card .ov-chips") or ""), 30, "the card never showed the team")
    screens_with_and_without_compositor(app, "overlay-result", "overlay", shows_result)
    app.screenshot("overlay-result")

    press(driver, "l")
    app.wait_for(lambda: card_text(driver, '[data-panel="logs"] .ov-side-badge') == "0 entries", 30, "the logs panel never opened")
    assert card_text(driver, '[data-panel="logs"] .ov-log-empty') == "No logs for this player yet."
    screens_with_and_without_compositor(app, "overlay-logs", "overlay", shows_panel("logs"))
    app.screenshot("overlay-logs")
    press(driver, "l")
    app.wait_for(lambda: not driver.find_elements("css selector", '[data-panel="logs"]'), 30, "the logs panel never closed")

    press(driver, "p")
    app.wait_for(lambda: card_text(driver, '[data-panel="create"] .ov-hint') == "Press 1-3 to select type", 30,
                 "the create panel never offered the types")
    screens_with_and_without_compositor(app, "overlay-create-log", "overlay", shows_panel("create"))
    app.screenshot("overlay-create-log")
    press(driver, "2")
    reason = app.wait_for(lambda: driver.find_elements("css selector", '[data-panel="create"] input'), 30, "no reason field")[0]
    reason.send_keys("Spawn killing")
    press(driver, Keys.ENTER)
    app.wait_for(lambda: card_text(driver, '[data-panel="logs"] .ov-side-badge') == "1 entry", 30,
                 "the new record never showed in the logs panel")
    assert card_text(driver, '[data-panel="logs"] .ov-log-reason') == "Spawn killing"
    app.wait_for(lambda: not driver.find_elements("css selector", '[data-panel="create"]'), 30, "the create panel stayed")
    posted = punishments_posted(app)
    assert len(posted) == 1, posted
    body = posted[0].get("json") or json.loads(posted[0]["body"])
    assert body == {"username": "Builderman", "type": "Kick", "reason": "Spawn killing"}

    press(driver, Keys.ESCAPE)
    app.wait_for(lambda: not driver.find_elements("css selector", "[data-panel]"), 30, "Escape never closed the panel")
    dismiss(app, driver)


def test_overlay_names_the_verified_player_by_username_and_shows_progress(signed_in, card_stays):
    """With verification on, the capture shows the roster's player at once and again once Roblox's profile
    arrived; the card names the player by the Roblox username, not the account's display name. The progress
    view is then put on the card through the state event itself: for a player the roster knows, nothing
    holds the capture at "Analyzing..." long enough to look at it."""
    app = signed_in
    signed_in_overlay(app)
    set_behaviour(app, verifyWithRoblox=True)
    try:
        driver = app.switch_to("overlay")
        recording = {"window": "overlay", "event": "ondel://overlay-state"}
        assert app.control({"op": "record", **recording})["ok"]
        app.world.request("capture", name="Builderman")
        app.wait_for(lambda: overlay_visible(app), 90, "the overlay never showed")

        def verified():
            states = app.control({"op": "recorded", **recording})["value"]
            return any(state.get("stage") == "done" and (state.get("user") or {}).get("created") for state in states)
        app.wait_for(verified, 60, "the card never got the player's Roblox profile")
        app.wait_for(lambda: card_text(driver, ".ov-card .ov-name") == "Builderman", 30, "the card never showed the name")
        assert card_text(driver, ".ov-card .ov-id-line") == "501"
        # The profile's headshot is the avatar; the test build sends the page's image loads to the fake.
        app.wait_for(lambda: driver.execute_script(
            "const image = document.querySelector('.ov-card .ov-summary-avatar img');"
            "return image !== null && image.complete && image.naturalWidth > 0;"), 30, "the card never drew the avatar")

        sent = app.switch_to("main") and app.invoke("plugin:event|emit_to", {"target": "overlay", "event": "ondel://overlay-state",
                                                                               "payload": {"stage": "analyzing"}})
        assert sent["ok"], sent
        driver = app.switch_to("overlay")
        app.wait_for(lambda: card_text(driver, ".ov-card .ov-loading-caption") == "Analyzing…", 30, "the card never showed the progress")
        screens_with_and_without_compositor(app, "overlay-loading", "overlay", shows_loading)
        app.screenshot("overlay-loading")
        dismiss(app, driver)
    finally:
        set_behaviour(app, verifyWithRoblox=False)


def test_overlay_explains_a_name_that_is_not_on_the_server(signed_in):
    app = signed_in
    driver = signed_in_overlay(app)
    app.world.request("capture", name="Stranger_42")
    app.wait_for(lambda: overlay_visible(app), 90, "the overlay never showed")
    expected = "That name isn't a player in your ER:LC server. Move your cursor closer to the name and press the key again."
    app.wait_for(lambda: card_text(driver, ".ov-card .ov-error-text") == expected, 90, "the card never showed the error")
    # A pointer over the card keeps it open past the error's short automatic hide.
    ActionChains(driver).move_to_element(driver.find_element("css selector", ".ov-card")).perform()
    time.sleep(5)
    assert overlay_visible(app), "the card hid although the pointer was over it"
    screens_with_and_without_compositor(app, "overlay-error", "overlay", shows_error)
    app.screenshot("overlay-error")
    dismiss(app, driver)
