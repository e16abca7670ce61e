"""Update checks that a stalled update server holds do not keep the pages' other commands waiting: the main
page still gets its session token and its snapshot while every check is unanswered."""

from fake_control import FakeControl
from update_offer import MANIFEST_PATH

STALLED_CHECKS = 6  # more than a fixed set of four workers would hold
STALL_MS = 20000


def test_stalled_update_checks_hold_back_no_other_command(main):
    app = main
    fake = FakeControl(app.world.environment)
    stall = fake.add_failure({"host": "web", "method": "GET", "path": MANIFEST_PATH, "times": STALLED_CHECKS,
                              "action": {"kind": "stall", "ms": STALL_MS}})
    try:
        app.driver.execute_script(
            "window.__tolvoChecks = [];"
            "for (let i = 0; i < arguments[0]; i += 1) {"
            "  const check = {settled: false};"
            "  window.__tolvoChecks.push(check);"
            "  window.__TOLVO_SHELL__.invoke('check_update', {}).finally(() => { check.settled = true; });"
            "}", STALLED_CHECKS)
        stalled = lambda: [r for r in fake.requests(method="GET", path=MANIFEST_PATH) if r.get("injected") == stall]
        app.wait_for(lambda: len(stalled()) >= STALLED_CHECKS, 30, "the checks never reached the update server")

        # Answered in the order asked: each reply comes while every check still waits on the server.
        for command in ("session_token", "snapshot"):
            reply = app.invoke(command)
            assert reply["ok"], reply
            unsettled = app.driver.execute_script("return window.__tolvoChecks.filter((c) => !c.settled).length;")
            assert unsettled == STALLED_CHECKS, f"{command} waited for the stalled checks"
    finally:
        fake.remove_failure(stall)
