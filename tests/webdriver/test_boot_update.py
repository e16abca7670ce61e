"""An update found at start, served slowly by the fake (bytes per second): the boot cover's text counts the
percent up while its bar fills from the left edge of the track; served without a Content-Length, the cover
keeps the sliding bar and leaves the percent out. The package is not signed with the build's key, so each
install ends refused."""

import contextlib

import pytest

from main_window import (  # noqa: F401 (fixtures)
    fake, left_as_found, on_sign_in_screen, screenshot, shown_texts)
from update_offer import offered_update

pytestmark = pytest.mark.usefixtures("left_as_found")

DOWNLOADING = "Downloading the latest version"
REFUSED = "This update can't install by itself. Download the latest version from tolvodunmo.app to keep using Dunmo."
TRACK_PX = 176

# Every change of the cover, as the page drew it: its text, and where the filled bar stands in its track.
RECORD_COVER = """
window.__coverRecord = [];
const note = () => {
  const text = document.querySelector("[data-test='boot-cover'] [data-test='boot-text']");
  const track = document.querySelector("[data-test='boot-track']");
  const fill = document.querySelector("[data-test='boot-fill']");
  const last = window.__coverRecord[window.__coverRecord.length - 1];
  const entry = {text: text ? text.textContent : null, slider: !!document.querySelector("[data-test='boot-slider']"), fill: null};
  if (track && fill) {
    const outer = track.getBoundingClientRect(), inner = fill.getBoundingClientRect();
    entry.fill = {left: inner.left - outer.left, width: inner.width};
  }
  if (!last || JSON.stringify(last) !== JSON.stringify(entry)) window.__coverRecord.push(entry);
};
new MutationObserver(note).observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
note();
"""


def cover_text(driver):
    texts = shown_texts(driver, "[data-test='boot-cover'] [data-test='boot-text']")
    return texts[0] if texts else None


def percent_of(text):
    prefix = DOWNLOADING + " · "
    return int(text[len(prefix):-1]) if text and text.startswith(prefix) else None


def fill_stands_at(driver, percent):
    """The filled bar starts at the track's left edge and is `percent` of the track wide."""
    fill = driver.execute_script(
        "const t = document.querySelector(\"[data-test='boot-track']\"), f = document.querySelector(\"[data-test='boot-fill']\");"
        "if (!t || !f) return null;"
        "const a = t.getBoundingClientRect(), b = f.getBoundingClientRect();"
        "return {left: b.left - a.left, width: b.width};")
    return fill is not None and abs(fill["left"]) <= 1 and abs(fill["width"] - TRACK_PX * percent / 100) <= 2


def reload_and_record(driver):
    driver.refresh()
    driver.execute_script(RECORD_COVER)


@contextlib.contextmanager
def reloaded_afterwards(app):
    """A refused install keeps the cover up for the page's life: the page is loaded again after the flow."""
    try:
        yield
    finally:
        app.driver.refresh()
        on_sign_in_screen(app)


def record_until_refused(app):
    app.wait_for(lambda: cover_text(app.driver) == REFUSED, 90, "the install never ended refused")
    return app.driver.execute_script("return window.__coverRecord;")


def test_a_slowly_served_update_counts_up_and_fills_the_bar_from_the_left(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    with reloaded_afterwards(app), offered_update(fake, {"body": "u" * 96_000, "bytesPerSecond": 12_000}):
        reload_and_record(driver)
        # Under way: the bar stands where the text says, from the track's left edge.
        app.wait_for(lambda: 25 <= (percent_of(cover_text(driver)) or 0) <= 80, 60, "the download never got under way")
        app.wait_for(lambda: fill_stands_at(driver, percent_of(cover_text(driver)) or -100), 30,
                     f"the filled bar never stood at the percent of {cover_text(driver)!r}")
        screenshot(app, "boot-update-downloading")
        record = record_until_refused(app)
        screenshot(app, "boot-update-refused")

    percents = [percent_of(entry["text"]) for entry in record if percent_of(entry["text"]) is not None]
    assert len(set(percents)) >= 3 and percents == sorted(percents), percents
    # The sliding bar showed first; every filled bar started at the track's left edge.
    assert any(entry["slider"] for entry in record), record[:5]
    misplaced = [entry for entry in record if entry["fill"] is not None and abs(entry["fill"]["left"]) > 1]
    assert misplaced == [], misplaced[:5]


def test_an_update_served_without_its_size_keeps_the_sliding_bar(main, fake):
    app = main
    driver = on_sign_in_screen(app)
    with reloaded_afterwards(app), offered_update(fake, {"body": "u" * 36_000, "bytesPerSecond": 12_000, "withoutLength": True}):
        reload_and_record(driver)
        app.wait_for(lambda: cover_text(driver) == DOWNLOADING, 60, "the cover never said it was downloading")
        screenshot(app, "boot-update-downloading-unsized")
        record = record_until_refused(app)

    downloading = [entry for entry in record if entry["text"] == DOWNLOADING]
    assert downloading and all(entry["slider"] and entry["fill"] is None for entry in downloading), downloading[:5]
    assert not any(percent_of(entry["text"]) is not None for entry in record), record
