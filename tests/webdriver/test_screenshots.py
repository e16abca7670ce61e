"""A screenshot of each window through WebDriver, kept as a test artefact (<build>/test-artifacts/webdriver).
WebKit's automation screenshots only a window that is shown: the overlay's is taken in its own flow, after
the capture that shows it."""

import struct

import pytest


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", header[16:24])


@pytest.mark.parametrize("label", [
    "main",
    pytest.param("panel", marks=pytest.mark.skip(
        reason="the panel shows only from the tray icon, which this world has no tray host for")),
])
def test_each_window_has_a_screenshot(app, label):
    app.switch_to(label)
    width, height = png_size(app.screenshot(f"window-{label}"))
    assert width > 0 and height > 0
