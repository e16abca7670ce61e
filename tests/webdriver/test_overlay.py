"""The overlay card after a capture over the test game: the real page in the real overlay window, its
log panels against the fake service, with keys as a moderator presses them."""

import json
import os
import shutil
import subprocess
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SERVER_ID = "100"
SESSION = {"expiresAt": 4000000000, "user": {"id": "1", "username": "staff"}, "guildId": SERVER_ID}


def card_text(driver, selector):
    found = driver.find_elements("css selector", selector)
    # textContent: WebKit's driver reports no visible text for elements drawn with transforms.
    return found[0].get_attribute("textContent") if found else None


def press(driver, *keys):
    ActionChains(driver).send_keys(*keys).perform()


def screen_shot(app, name):
    """The whole X screen as a user sees it (WebDriver's screenshots show only the page)."""
    path = os.path.join(app.world.artifacts, name + ".png")
    environment = {**os.environ, **app.world.environment}
    subprocess.run(["import", "-window", "root", path], env=environment, check=True, timeout=30)
    return path


def screen_shots_with_and_without_compositor(app, name):
    screen_shot(app, f"screen-{name}")
    if shutil.which("xcompmgr") is None:
        return
    compositor = subprocess.Popen(["xcompmgr"], env={**os.environ, **app.world.environment})
    try:
        time.sleep(1.5)  # the shell drops the window's shape once it sees the compositor
        screen_shot(app, f"screen-{name}-composited")
    finally:
        compositor.terminate()
        compositor.wait(timeout=10)
    time.sleep(1)


def punishments_posted(app):
    return app.world.request("fake", method="requests", filter=f"host=api&method=POST&path=/v1/servers/{SERVER_ID}/punishments")


def test_overlay_card_shows_the_capture_and_logs_a_punishment(signed_in):
    app = signed_in
    # The sign-in record the main window keeps after choosing the server; the overlay follows it through the
    # storage event that other windows' changes raise.
    app.switch_to("main").execute_script("localStorage.setItem('tolvo.session', arguments[0]);", json.dumps(SESSION))
    driver = app.switch_to("overlay")
    assert driver.current_url == "tolvo-app://localhost/overlay.html"

    app.world.request("capture", name="Builderman")
    app.wait_for(lambda: app.control({"op": "window", "window": "overlay"}).get("visible"), 90, "the overlay never showed")
    app.wait_for(lambda: card_text(driver, ".ov-card .ov-name") == "Builderman", 90, "the card never showed the name")
    app.wait_for(lambda: card_text(driver, ".ov-card .ov-id-line") == "501", 30, "the card never showed the Roblox id")
    app.wait_for(lambda: "Police" in (card_text(driver, ".ov-card .ov-chips") or ""), 30, "the card never showed the team")
    app.screenshot("overlay-result")
    screen_shots_with_and_without_compositor(app, "overlay-result")

    press(driver, "l")
    app.wait_for(lambda: card_text(driver, '[data-panel="logs"] .ov-side-badge') == "0 entries", 30, "the logs panel never opened")
    assert card_text(driver, '[data-panel="logs"] .ov-log-empty') == "No logs for this player yet."
    app.screenshot("overlay-logs")
    screen_shot(app, "screen-overlay-logs")
    press(driver, "l")
    app.wait_for(lambda: not driver.find_elements("css selector", '[data-panel="logs"]'), 30, "the logs panel never closed")

    press(driver, "p")
    app.wait_for(lambda: card_text(driver, '[data-panel="create"] .ov-hint') == "Press 1-3 to select type", 30,
                 "the create panel never offered the types")
    app.screenshot("overlay-create-log")
    screen_shot(app, "screen-overlay-create-log")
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
    press(driver, Keys.ESCAPE)
    app.wait_for(lambda: not app.control({"op": "window", "window": "overlay"}).get("visible"), 30,
                 "a second Escape never dismissed the card")
