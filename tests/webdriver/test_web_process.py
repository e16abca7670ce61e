"""A window whose web process dies: killed as a crash would end it, the window loads its page again in a new
process and answers, the signed-in user stays signed in, and the windows of another process keep their pages
and their processes. The overlay and the tray panel share one process, so they come back together.

WebKit ends the automation session when a page of it loses its process, so these flows run in a world of
their own, check what follows the kill through the control channel, the fake's log and the X screen, and
start the program again before the next flow."""

import os
import signal

import pytest
from selenium.common.exceptions import WebDriverException

from fake_control import FakeControl
from main_window import (
    SECOND_SERVER_ID, USER_ID, boot_cover_gone, mod_panel_shown, on_sign_in_screen, open_second_server,
    second_server, sign_in_through_browser)
from screen_grab import wait_for_screen
from test_overlay import shows_result

LABELS = ("main", "overlay", "panel")
SHARING = ({"main"}, {"overlay", "panel"})  # the windows of each web process
WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 bytes of a name
# A fixed amount of work for one web process: about a second of processor time, however busy the machine.
BURN = "let x = 0; for (let i = 0; i < 300000000; i += 1) { x = (x + i) % 7919; } return x;"


def descendants(pid):
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as listed:
                children = [int(child) for child in listed.read().split()]
        except OSError:
            continue
        for child in children:
            found += [child] + descendants(child)
    return found


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return None


def web_processes(app):
    return [pid for program in app.program_pids() for pid in descendants(program) if name_of(pid) == WEB_PROCESS]


def processor_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime and stime
    except OSError:
        return 0


def web_process_of(app, label):
    """The web process that runs window `label`'s page: the one that did the work its page was given.
    (WebKit does not tell a view's process id.)"""
    spent = []
    for _ in range(3):
        candidates = web_processes(app)
        before = {pid: processor_ticks(pid) for pid in candidates}
        app.switch_to(label).execute_script(BURN)
        spent = sorted(((processor_ticks(pid) - before[pid], pid) for pid in candidates), reverse=True)
        if spent and spent[0][0] >= 20 and (len(spent) == 1 or spent[0][0] > 3 * max(spent[1][0], 1)):
            return spent[0][1]
    raise AssertionError(f"could not tell the web process of {label}: {spent}")


def control_invoke(app, label, command):
    return app.control({"op": "invoke", "window": label, "cmd": command, "timeoutMs": 3000})


def diagnostic_lines(app):
    log = control_invoke(app, "main", "diagnostic_log")
    return [record.get("message", "") for record in log.get("value") or []] if log.get("ok") else []


def kill_and_recover(app, label):
    """Kills window `label`'s web process and waits until each window of that process answers again from a
    new one; the windows of the other process keep theirs and are never loaded again. Leaves the WebDriver
    session ended."""
    processes = {name: web_process_of(app, name) for name in LABELS}
    assert len(set(processes.values())) == len(SHARING), processes
    together = {name for name in LABELS if processes[name] == processes[label]}
    assert together in SHARING, processes

    os.kill(processes[label], signal.SIGKILL)
    reloaded = sorted(f"the web process of window {name} crashed; its page is loaded again" for name in together)
    app.wait_for(lambda: set(reloaded) <= set(diagnostic_lines(app)), 60, "the death was not logged")
    for name in together:
        app.wait_for(lambda: control_invoke(app, name, "concealed").get("ok"), 90, f"{name} never answered again")
    alive = web_processes(app)
    assert processes[label] not in alive
    assert len(alive) == len(SHARING), alive  # the windows that came back share their new process again
    for name in set(LABELS) - together:
        assert processes[name] in alive, f"{name} lost its process"
        assert control_invoke(app, name, "concealed").get("ok"), f"{name} stopped answering"
    others = sorted(line for line in diagnostic_lines(app) if line.startswith("the web process of window"))
    assert others == reloaded, others


@pytest.fixture(scope="module")
def program(own_app):
    return own_app


@pytest.fixture
def app(program):
    """The module's program with a live WebDriver session: started again when an earlier flow's kill ended it."""
    try:
        program.driver.current_window_handle
    except WebDriverException:
        program.restart()
    return program


def test_main_comes_back_signed_in_after_its_web_process_dies(app):
    fake = FakeControl(app.world.environment)
    state = fake.state()
    fake.patch_state({"servers": state["servers"] + [second_server()], "signIn": {"userId": USER_ID, "error": None}})
    on_sign_in_screen(app)
    sign_in_through_browser(app, fake)
    open_second_server(app)
    driver = app.driver
    app.wait_for(lambda: boot_cover_gone(driver) and mod_panel_shown(driver), 30, "the mod panel never settled")
    token = app.invoke("session_token")["value"]
    assert token
    seq = max([entry["seq"] for entry in fake.requests()] or [0])

    kill_and_recover(app, "main")

    # The page that came back opened the server's live stream again, with the user's session.
    def stream_opened():
        return [entry for entry in fake.requests(host="api", method="GET",
                                                 path=f"/v1/servers/{SECOND_SERVER_ID}/events/stream")
                if entry["seq"] > seq]
    opened = app.wait_for(stream_opened, 60, "the page that came back never opened the live stream")
    assert opened[0]["headers"]["x-session"] == token
    assert control_invoke(app, "main", "session_token")["value"] == token


def test_overlay_shows_its_card_again_after_its_web_process_dies(app):
    app.world.request("prepare")
    app.world.request("capture", name="Builderman")
    driver = app.switch_to("overlay")
    card_name = "const found = document.querySelector('.ov-card .ov-name'); return found && found.textContent;"
    app.wait_for(lambda: driver.execute_script(card_name) == "Builderman", 90, "the card never showed the name")
    assert app.invoke("hold_overlay")["ok"]

    kill_and_recover(app, "overlay")
    state = control_invoke(app, "overlay", "overlay_state")
    assert state["value"]["stage"] == "done", state
    assert app.control({"op": "window", "window": "overlay"})["visible"]
    wait_for_screen(app, "web-process-overlay-back", "overlay", shows_result, 60)
    assert control_invoke(app, "overlay", "dismiss_overlay").get("ok")


def test_panel_and_overlay_answer_again_after_their_web_process_dies(app):
    kill_and_recover(app, "panel")
