"""Auto-shift in the real program, asking first: the game client of this world closing while on duty offers a
break, opening again without a shift offers to start one, and opening while on break offers to go back to work.
The program counts only its own world's game, so another world's game on the same machine changes nothing."""

import shutil
import subprocess

import pytest

from main_window import (  # noqa: F401 (fixtures)
    SECOND_SERVER_ID, USER_ID, fake, find_button, left_as_found, press, screenshot, signed_in_on_second_server,
    with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

TOASTS = "[aria-label='Notifications'] [data-test='toast']"


def has_focus(driver):
    return driver.execute_script("return document.hasFocus();")


def in_front(app):
    """The main window has the focus, so its page reads the status snapshot (every 2 s while focused)."""
    if not has_focus(app.driver):
        assert app.invoke("show_main")["ok"]
    app.wait_for(lambda: has_focus(app.driver), 30, "the main window never had focus")


def toast_with(app, title, body=None):
    """The toast card titled `title` (and with `body`), or None."""
    return app.driver.execute_script(
        "return [...document.querySelectorAll(arguments[0])].find((t) =>"
        "  t.querySelector(\"[data-test='toast-title']\")?.textContent === arguments[1] &&"
        "  (arguments[2] === null || t.querySelector(\"[data-test='toast-body']\")?.textContent === arguments[2])) || null;",
        TOASTS, title, body)


def answer_prompt(app, title, body, button, name):
    """Waits for the prompt, takes its screenshot and presses its button (or dismisses it); it leaves."""
    card = app.wait_for(lambda: toast_with(app, title, body), 60, f"no prompt {title!r}: {body!r}")
    screenshot(app, name)
    press(app, button, within=card)
    app.wait_for(lambda: toast_with(app, title, body) is None, 30, f"the prompt {title!r} stayed")


def own_shift(fake):
    server = next(record for record in fake.state()["servers"] if record["id"] == SECOND_SERVER_ID)
    return next((shift for shift in server["shifts"] if shift["userId"] == USER_ID and shift.get("active")), None)


def done_toast(app, title):
    app.wait_for(lambda: toast_with(app, title), 30, f"no toast {title!r}")


@pytest.fixture
def another_worlds_game(tmp_path):
    """A process named as every world's game was named before each world had its own runs meanwhile, as
    another world's game on the same machine would."""
    stand_in = tmp_path / "roblox-test-game"
    stand_in.symlink_to(shutil.which("sleep"))
    process = subprocess.Popen([str(stand_in), "600"])
    yield
    process.kill()
    process.wait()


@pytest.fixture
def asking(app, fake):
    """On the second server, off duty, with auto-shift asking; the mode and the game come back afterwards."""
    signed_in_on_second_server(app, fake)
    # The shift list has loaded once the start button is enabled; the game was seen running before that,
    # so the switch of mode below does not prompt by itself.
    app.wait_for(lambda: (button := find_button(app.driver, "Start Shift")) is not None and button.is_enabled(), 30,
                 "the shift card never offered a start")
    before = app.invoke("snapshot")["value"]["settings"]
    settings = {**before, "behaviour": {**before["behaviour"], "autoShift": "ask"}}
    assert app.invoke("update_settings", {"settings": settings})["ok"]
    game = {"open": True}
    yield game
    if not game["open"]:
        app.world.request("open_game")
    app.switch_to("main")
    assert app.invoke("update_settings", {"settings": before})["ok"]


def test_the_game_closing_and_opening_prompts_for_the_shift(app, fake, asking, another_worlds_game):
    game = asking
    assert app.invoke("snapshot")["value"]["robloxRunning"] is True
    press(app, "Start Shift")
    done_toast(app, "You're on duty")

    app.world.request("close_game")
    game["open"] = False
    in_front(app)
    answer_prompt(app, "Roblox closed", "Your shift is still running.", "Dismiss", "auto-shift-game-closed")
    press(app, "End Shift")
    done_toast(app, "Shift ended")
    app.wait_for(lambda: own_shift(fake) is None, 30, "the shift never ended at the service")

    app.world.request("open_game")
    game["open"] = True
    in_front(app)
    answer_prompt(app, "Roblox is open", "Start your shift now?", "Start shift", "auto-shift-game-open")
    done_toast(app, "You're on duty")
    app.wait_for(lambda: own_shift(fake) is not None, 30, "the prompt never started a shift at the service")

    app.world.request("close_game")
    game["open"] = False
    in_front(app)
    answer_prompt(app, "Roblox closed", "Your shift is still running.", "Take a break", "auto-shift-take-a-break")
    done_toast(app, "Enjoy your break")
    app.wait_for(lambda: (own_shift(fake) or {}).get("onBreak") is True, 30, "the break never started at the service")

    app.world.request("open_game")
    game["open"] = True
    in_front(app)
    answer_prompt(app, "Roblox is open", "You're still on a break.", "Back to work", "auto-shift-back-to-work")
    done_toast(app, "Back on duty")
    app.wait_for(lambda: (own_shift(fake) or {}).get("onBreak") is False, 30, "the break never ended at the service")

    press(app, "End Shift")
    done_toast(app, "Shift ended")
