"""Toasts in the real program: "Clear all" pressed with the pointer on the stack empties it, and the pause the
pointer started ends with it, so a call for a moderator raised afterwards still leaves after its 12 s."""

import itertools
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains

from main_window import (  # noqa: F401 (fixtures)
    SECOND_SERVER_ID, fake, find_button, left_as_found, screenshot, settled, shown_texts,
    signed_in_on_second_server, with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

MOD_CALL_SECONDS = 12


def raise_mod_call(fake, caller_id, username):
    fake.request("POST", f"servers/{SECOND_SERVER_ID}/events",
                 {"event": "modcall", "data": {"call": {"caller": {"id": caller_id, "username": username}, "moderator": None}}})


def toast_titles(driver):
    return shown_texts(driver, "[data-test='toast-region'] [data-test='toast-title']")


def test_clear_all_under_the_pointer_lets_a_later_mod_call_leave_on_time(main, fake):
    app = main
    driver = app.driver
    signed_in_on_second_server(app, fake)
    app.wait_for(lambda: SECOND_SERVER_ID in fake.open_streams(), 30, "the page never opened the live stream")

    raise_mod_call(fake, 801, "FirstCaller")
    raise_mod_call(fake, 802, "SecondCaller")
    app.wait_for(lambda: {"FirstCaller needs a moderator", "SecondCaller needs a moderator"} <= set(toast_titles(driver)),
                 30, "the two calls never showed as toasts")

    # The pointer over the front card spreads the stack out and holds it; the press on Clear all leaves the
    # pointer where the stack was. A pointer that arrived while the cards still moved tries again. Only a stack
    # of two or more has Clear all, and on a busy machine a call can leave (after its 12 s) before the pointer
    # holds the stack, so another call comes in first.
    callers = itertools.count(810)

    def spread_out():
        if len(toast_titles(driver)) < 2:
            caller = next(callers)
            raise_mod_call(fake, caller, f"Caller{caller}")
            app.wait_for(lambda: f"Caller{caller} needs a moderator" in toast_titles(driver), 30, "a further call never showed")
            return None
        front = settled(app, "[data-test='toast-layer']")
        ActionChains(driver).move_to_element(front.find_element("css selector", "[data-test='toast']")).perform()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            button = find_button(driver, "Clear all")
            if button is not None:
                return button
            time.sleep(0.2)
        ActionChains(driver).move_to_element(driver.find_element("css selector", "h2")).perform()
        return None
    try:
        clear = app.wait_for(spread_out, 60, "the stack never spread out")
    except AssertionError as failed:
        raise AssertionError(f"{failed}; the stack holds {toast_titles(driver)}") from None
    settled(app, "[data-test='toast-summary']")
    screenshot(app, "toasts-spread-out")
    # Each part plays its exit, and the page keeps it until the exit has played out.
    driver.execute_script(
        "const exits = window.exitsPlayed = new Map();"
        "new MutationObserver((changes) => changes.forEach((change) => {"
        "  if (change.type === 'attributes' && change.target.hasAttribute('data-leaving')) {"
        "    const { animationName, animationDuration } = getComputedStyle(change.target);"
        "    exits.set(change.target, { part: change.target.dataset.test, animationName,"
        "                               seconds: parseFloat(animationDuration), from: performance.now() });"
        "  }"
        "  change.removedNodes.forEach((node) => {"
        "    const exit = exits.get(node);"
        "    if (exit) exit.stayed = (performance.now() - exit.from) / 1000;"
        "  });"
        "})).observe(document.body, { attributes: true, attributeFilter: ['data-leaving'], childList: true, subtree: true });")
    ActionChains(driver).move_to_element(clear).click().perform()
    app.wait_for(lambda: toast_titles(driver) == [], 30, "Clear all left cards behind")
    exits = app.wait_for(lambda: (lambda played: played if all("stayed" in exit for exit in played) else None)(
        driver.execute_script("return [...window.exitsPlayed.values()];")), 10, "a leaving part was never removed")
    assert {exit["part"] for exit in exits} == {"toast-layer", "toast-summary"}, exits
    for exit in exits:
        assert exit["animationName"] in ("tolvo-toast-leave", "tolvo-toast-summary-leave") and exit["seconds"] > 0, exit
        assert exit["stayed"] >= exit["seconds"] * 0.9, f"a part went before its exit had played: {exit}"

    raise_mod_call(fake, 803, "ThirdCaller")
    app.wait_for(lambda: toast_titles(driver) == ["ThirdCaller needs a moderator"], 30, "the third call never showed")
    seen_at = time.monotonic()
    settled(app, "[data-test='toast-layer']")
    screenshot(app, "toasts-after-clear-all")
    # Still paused, it would stay for good.
    app.wait_for(lambda: toast_titles(driver) == [], MOD_CALL_SECONDS + 30,
                 "the mod call toast never left: the stack stayed paused after Clear all")
    # It lived its lifetime, less the moments before the flow saw it.
    assert time.monotonic() - seen_at > MOD_CALL_SECONDS / 2
