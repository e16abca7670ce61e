"""What the X screen of the world shows, as a user sees it: WebDriver's screenshots show only the page, as
WebKit last drew it, and never the shape or the stacking of the window. Grabs go through ImageMagick
(`import`, `convert`), regions are root-window pixels (x, y, width, height)."""

import contextlib
import os
import shutil
import subprocess
import time

# The card's and the panels' fill, the in-game dot beside the avatar, the error's warning triangle, the
# tray menu's fill (web/src/styles/tokens.css).
SURFACE = "#0f0f0f"
GOOD = "#4ade80"
WARN = "#fbbf24"
POPOVER = "#161616"
# What a shaped window shows where WebKit has not drawn yet, without a compositor.
UNDRAWN = "#000000"

# The overlay's layout: the gutter around the row, the card's and a side panel's width, the gap between.
GUTTER = 8
CARD_WIDTH = 400
PANEL_WIDTH = 360
PANEL_GAP = 10


def _environment(app):
    return {**os.environ, **app.world.environment}


def grab(app, name, region=None):
    """Saves the screen (or `region` of it) as <artefacts>/<name>.png; the file's path."""
    os.makedirs(app.world.artifacts, exist_ok=True)
    path = os.path.join(app.world.artifacts, name + ".png")
    command = ["import", "-window", "root"]
    if region:
        x, y, width, height = region
        command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    subprocess.run(command + [path], env=_environment(app), check=True, timeout=30)
    return path


def count_colour(path, colour, region=None):
    """How many pixels of `path` (within `region`, in the image's own pixels) have exactly `colour`."""
    command = ["convert", path]
    if region:
        x, y, width, height = region
        command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    # Every other pixel white, then the colour's own black (so black itself can be counted; white cannot).
    command += ["-alpha", "off", "-fill", "white", "+opaque", colour, "-fill", "black", "-opaque", colour,
                "-format", "%[fx:round((1-mean)*w*h)]", "info:"]
    return int(subprocess.run(command, capture_output=True, text=True, check=True, timeout=30).stdout.strip())


def drawn(path, rect, fill, share):
    """Whether `rect` of the grab shows `fill` over at least `share` of it and is not left undrawn: a window
    that grew shows black where its page has not caught up yet (the rounded corners may show the bare
    screen, which is black too)."""
    width, height = rect[2], rect[3]
    return count_colour(path, fill, rect) >= share * width * height and count_colour(path, UNDRAWN, rect) < 0.01 * width * height


def window_region(app, label):
    """Where window `label` is on the screen, from the program's own account of it."""
    window = app.control({"op": "window", "window": label})
    assert window.get("visible"), f"window {label} is not shown: {window}"
    return window["x"], window["y"], window["width"], window["height"]


def overlay_parts(window, create_open=False):
    """The card's and the side panels' rectangles on the screen, for the overlay window at `window`."""
    x, y, _, height = window
    card_left = x + GUTTER + (PANEL_WIDTH + PANEL_GAP if create_open else 0)
    inner = height - 2 * GUTTER
    return {
        "card": (card_left, y + GUTTER, CARD_WIDTH, inner),
        "create": (x + GUTTER, y + GUTTER, PANEL_WIDTH, inner),
        "logs": (card_left + CARD_WIDTH + PANEL_GAP, y + GUTTER, PANEL_WIDTH, inner),
    }


def wait_for_screen(app, name, label, shows, seconds=30):
    """Grabs the screen until `shows(path, window)` holds for window `label` at `window`; the grab's path.
    The screen can lag the page by seconds on a busy machine, so a flow that checks what a user sees
    waits for it here."""
    deadline = time.monotonic() + seconds
    while True:
        window = window_region(app, label)
        path = grab(app, name)
        if shows(path, window):
            return path
        if time.monotonic() > deadline:
            raise AssertionError(f"the screen never showed {name} within {seconds} s (last grab: {path})")
        time.sleep(0.3)


@contextlib.contextmanager
def compositor(app):
    """A compositing manager on the world's display while the block runs; nothing when none is installed."""
    if shutil.which("xcompmgr") is None:
        yield False
        return
    running = subprocess.Popen(["xcompmgr"], env=_environment(app))
    try:
        time.sleep(1.5)  # the shell drops its windows' shapes once it sees the compositor
        yield True
    finally:
        running.terminate()
        running.wait(timeout=10)
        time.sleep(1)


def screens_with_and_without_compositor(app, name, label, shows):
    """The screen as it shows window `label` without a compositor and with one, each grab waited for until
    `shows`."""
    paths = [wait_for_screen(app, f"screen-{name}", label, shows)]
    with compositor(app) as running:
        if running:
            paths.append(wait_for_screen(app, f"screen-{name}-composited", label, shows))
    return paths
