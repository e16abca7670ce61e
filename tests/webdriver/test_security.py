"""The shell's security in the real program: pages stay on the app origin, the allowlist refuses commands
of the wrong shape, and links to other sites leave through the desktop's opener."""

import pytest

APP_ORIGIN = "tolvo-app://localhost"


def opened(app):
    return app.world.request("opened")


@pytest.mark.parametrize("target, leaves_through_opener", [
    ("https://example.com/elsewhere", True),
    ("http://example.com/plain", False),
])
def test_a_navigation_away_from_the_app_origin_is_refused(main, target, leaves_through_opener):
    driver = main.driver
    driver.execute_script("location.href = arguments[0];", target)
    if leaves_through_opener:
        main.wait_for(lambda: target in opened(main), 30, f"{target} never reached the opener")
    else:
        # A refused address goes nowhere; the opener is asked for nothing.
        main.wait_for(lambda: driver.execute_script("return document.readyState") == "complete", 30, "no page")
        assert target not in opened(main)
    assert driver.current_url == APP_ORIGIN + "/index.html"
    answer = main.invoke("concealed")
    assert answer["ok"], answer


@pytest.mark.parametrize("command, args", [
    ("snapshot", {"unexpected": 1}),
    ("resize_panel", {"height": "90"}),
    ("eval", {}),
])
def test_a_command_of_the_wrong_shape_gets_the_allowlists_refusal(main, command, args):
    assert main.invoke(command, args) == {"ok": False, "error": "Command blocked not found"}


def test_a_blank_target_link_opens_through_the_opener_not_in_an_app_window(main):
    driver = main.driver
    target = "https://example.com/from-a-link"
    windows_before = set(driver.window_handles)
    link = driver.execute_script(
        "const a = document.createElement('a');"
        "a.href = arguments[0]; a.target = '_blank'; a.textContent = 'a link elsewhere'; a.id = 'elsewhere';"
        "a.style = 'position:fixed;left:40px;top:200px;font-size:24px;z-index:9';"
        "document.body.appendChild(a); return a;", target)
    link.click()
    main.wait_for(lambda: target in opened(main), 30, "the link never reached the opener")
    assert set(driver.window_handles) == windows_before
    assert driver.current_url == APP_ORIGIN + "/index.html"
    driver.execute_script("document.getElementById('elsewhere').remove();")
