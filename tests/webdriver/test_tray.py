"""The tray panel's menu in the real program: a click on the tray icon opens it, "Open Tolvo Dunmo" brings
the main window back from the tray, "Quit" ends the program. Quitting ends the session, so the flow has a
program and a world of its own."""

import os
import time

from selenium.common.exceptions import WebDriverException

from screen_grab import POPOVER, drawn, screens_with_and_without_compositor

IDENTIFIER = "app.tolvo.dunmo"
# The menu box inside the panel window: 10 pixels of stage around it, 200 wide, 68 high with two items.
MENU_INSET = 10
MENU_SIZE = (200, 68)


def visible(app, label):
    return app.control({"op": "window", "window": label}).get("visible")


def shows_menu(path, window):
    x, y, _, _ = window
    width, height = MENU_SIZE
    return drawn(path, (x + MENU_INSET, y + MENU_INSET, width, height), POPOVER, 0.5)


def open_panel(app):
    app.world.request("tray_click")
    app.wait_for(lambda: visible(app, "panel"), 30, "the tray click never showed the panel")
    driver = app.switch_to("panel")
    items = app.wait_for(lambda: driver.find_elements("css selector", "nav[aria-label='Tolvo Dunmo'] button"), 30, "the panel page never drew")
    return {item.get_attribute("textContent"): item for item in items}


def ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):  # gone before the open, or between open and read
        return True


def test_tray_menu_opens_the_main_window_and_quits(own_app):
    app = own_app
    main = app.switch_to("main")
    # The page's own close button, pressed from script: the boot screen may still cover it.
    main.execute_script("arguments[0].click()", main.find_element("css selector", "[data-test='window-close']"))
    app.wait_for(lambda: not visible(app, "main"), 30, "closing the main window never hid it to the tray")

    items = open_panel(app)
    assert list(items) == ["Open Tolvo Dunmo", "Quit"]
    screens_with_and_without_compositor(app, "tray-panel", "panel", shows_menu)
    app.screenshot("tray-panel")
    items["Open Tolvo Dunmo"].click()
    app.wait_for(lambda: visible(app, "main"), 30, "Open Tolvo Dunmo never brought the main window back")
    app.wait_for(lambda: not visible(app, "panel"), 30, "the panel stayed open after its item was chosen")

    time.sleep(0.5)  # a click right after the panel hid counts as the click that hid it
    items = open_panel(app)
    program = app.program_pids()
    assert program, "the driver runs no program"
    runtime = app.world.environment["XDG_RUNTIME_DIR"]
    own_sockets = {IDENTIFIER + ".control", IDENTIFIER + ".instance"}
    sockets = lambda: sorted(own_sockets.intersection(os.listdir(runtime)))
    assert sockets() == sorted(own_sockets)
    try:
        items["Quit"].click()
    except WebDriverException:
        pass  # the program may be gone before the driver answers the click
    app.wait_for(lambda: all(ended(pid) for pid in program), 30, "Quit never ended the program")
    # An orderly exit takes its single-instance and control sockets away; a crash leaves them behind.
    assert sockets() == []
