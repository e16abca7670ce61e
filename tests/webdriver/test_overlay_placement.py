"""Where the overlay opens: captures over the test game with each of the seven positions, the window's
edge read from the X server each time. The card opens at the anchor of the size the program gives it and
then grows with its content; a bottom anchor keeps the bottom edge, every other anchor the top-left
corner."""

import time

import pytest

# The world's screen (tests/e2e/capture_world.cpp) has no panels, so the work area is all of it.
SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
# The window a hidden card opens with, and the rule's margins, in pixels at scale 1.
OPEN_WIDTH = 416
OPEN_HEIGHT = 112
SIDE_MARGIN = 24
TOP_OVERHANG = 8
CAPTURES = 5
TOLERANCE = 1
# The capture key's rate limit: at most 8 accepted presses in any 20 seconds, and 700 ms after the last one.
PRESSES_PER_WINDOW = 8
PRESS_WINDOW_SECONDS = 20
PRESS_SPACING_SECONDS = 0.7
# A press reaches the program a little after the world sends it, later on a busy machine.
DELIVERY_MARGIN_SECONDS = 1.0

LEFT = SIDE_MARGIN
CENTRE = (SCREEN_WIDTH - OPEN_WIDTH) / 2
RIGHT = SCREEN_WIDTH - OPEN_WIDTH - SIDE_MARGIN
TOP = -TOP_OVERHANG
MIDDLE = (SCREEN_HEIGHT - OPEN_HEIGHT) / 2
BOTTOM_EDGE = SCREEN_HEIGHT - SIDE_MARGIN

# Position: the window's left edge, and ("top", y) or ("bottom", y) for the edge the anchor holds.
EXPECTED = {
    "topLeft": (LEFT, ("top", TOP)),
    "topCenter": (CENTRE, ("top", TOP)),
    "topRight": (RIGHT, ("top", TOP)),
    "center": (CENTRE, ("top", MIDDLE)),
    "bottomLeft": (LEFT, ("bottom", BOTTOM_EDGE)),
    "bottomCenter": (CENTRE, ("bottom", BOTTOM_EDGE)),
    "bottomRight": (RIGHT, ("bottom", BOTTOM_EDGE)),
}


def overlay_window(app):
    return app.control({"op": "window", "window": "overlay"})


def set_position(app, position):
    app.switch_to("main")
    settings = app.invoke("snapshot")["value"]["settings"]
    settings["behaviour"]["overlayPosition"] = position
    updated = app.invoke("update_settings", {"settings": settings})
    assert updated["ok"], updated


STATES = {"window": "overlay", "event": "ondel://overlay-state"}


def results_shown(app):
    """How many results the overlay page has been sent so far (the page keeps the count for the test)."""
    states = app.control({"op": "recorded", **STATES})["value"]
    return sum(1 for state in states if state.get("stage") == "done")


def edges(window):
    return {"left": window["x"], "top": window["y"], "bottom": window["y"] + window["height"]}


@pytest.fixture
def position_restored(app):
    app.switch_to("main")
    before = app.invoke("snapshot")["value"]["settings"]
    yield
    app.switch_to("main")
    app.invoke("dismiss_overlay")
    app.wait_for(lambda: not overlay_window(app)["visible"], 30, "the overlay never hid")
    app.invoke("update_settings", {"settings": before})


def next_press_accepted(presses):
    """The monotonic instant from which the program accepts a press, given when every earlier press of the
    world was sent (this run's flows before this one included). Those are all the presses the program
    counted and perhaps a few it refused, so the wait is never too short."""
    if not presses:
        return 0
    accepted = presses[-1] + PRESS_SPACING_SECONDS
    if len(presses) >= PRESSES_PER_WINDOW:
        accepted = max(accepted, presses[-PRESSES_PER_WINDOW] + PRESS_WINDOW_SECONDS)
    return accepted + DELIVERY_MARGIN_SECONDS


def paced_capture(app, name):
    """Presses the capture key over `name` once the rate limit accepts the press."""
    wait = next_press_accepted(app.world.request("presses")) - time.monotonic()
    if wait > 0:
        time.sleep(wait)
    app.world.request("capture", name=name)


def settled(app):
    """The overlay's frame once the card has grown around the result and stays put (two looks 0.3 s apart)."""
    first = overlay_window(app)
    if not first["visible"] or first["height"] <= OPEN_HEIGHT:
        return None
    time.sleep(0.3)
    second = overlay_window(app)
    return edges(second) if edges(second) == edges(first) and second["height"] == first["height"] else None


def capture_once(app, what):
    """One paced press, and its result on the card."""
    before = results_shown(app)
    paced_capture(app, "Builderman")
    deadline = time.monotonic() + 45
    while results_shown(app) == before:
        if time.monotonic() > deadline:
            states = app.control({"op": "recorded", **STATES})["value"]
            raise AssertionError(f"{what} showed no result; last states {states[-4:]}")
        time.sleep(0.2)


def test_each_position_places_the_overlay_at_its_anchor_every_time(signed_in, position_restored):
    app = signed_in
    assert app.control({"op": "record", **STATES})["ok"]
    seen = {}
    for position, (left, (edge, at)) in EXPECTED.items():
        set_position(app, position)
        for capture in range(CAPTURES):
            capture_once(app, f"{position}: capture {capture}")
            found = app.wait_for(lambda: settled(app), 30, f"{position}: capture {capture}: the card never settled")
            seen.setdefault(position, []).append(found)
            assert abs(found["left"] - left) <= TOLERANCE and abs(found[edge] - at) <= TOLERANCE, (
                f"{position}: capture {capture} put the window at {found}, the rule says left {left}, {edge} {at}; "
                f"all so far: {seen}")
            app.invoke("dismiss_overlay")
            app.wait_for(lambda: not overlay_window(app)["visible"], 30, "the overlay never hid")
