"""A screenshot of each window through WebDriver, kept as a test artefact (<build>/test-artifacts/webdriver).
WebKit's automation screenshots only a window that is shown: the overlay's is taken in its own flow, after
the capture that shows it; the panel is opened from the tray icon first."""

import struct


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", header[16:24])


def visible(app, label):
    return app.control({"op": "window", "window": label}).get("visible")


def test_main_window_screenshot(app):
    app.switch_to("main")
    width, height = png_size(app.screenshot("window-main"))
    assert width > 0 and height > 0


def test_panel_opened_from_the_tray_and_its_screenshot(app):
    app.world.request("tray_click")
    app.wait_for(lambda: visible(app, "panel"), 30, "the panel never showed")
    try:
        driver = app.switch_to("panel")
        assert driver.current_url == "tolvo-app://localhost/panel.html"
        items = app.wait_for(lambda: driver.find_elements("css selector", "nav[aria-label='Tolvo Dunmo'] button"), 30, "the panel page never drew")
        assert [item.get_attribute("textContent") for item in items] == ["Open Tolvo Dunmo", "Quit"]
        width, height = png_size(app.screenshot("window-panel"))
        assert width > 0 and height > 0
    finally:
        app.world.request("tray_click")
        app.wait_for(lambda: not visible(app, "panel"), 30, "the panel never hid again")
