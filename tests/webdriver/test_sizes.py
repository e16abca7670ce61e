"""The shared controls at their own sizes in the real program, whichever area's stylesheet the page loads
last: the title bar's padding, the settings screen's key caps and shortcut recorder (at rest and while
recording), the page search fields of Notifications, History and Logs, and the sign-in button."""

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from main_window import left_as_found, on_sign_in_screen, press, screenshot  # noqa: F401 (fixtures)
from test_settings import in_mod_panel, open_settings, open_tab

# Signed in before the module notes what to put back, so its sign-out is undone for the flows after it.
pytestmark = pytest.mark.usefixtures("signed_in", "left_as_found")

RECORDER = "[aria-label='Change keybind for Copy Username']"
SEARCH_FIELDS = [("Notifications", "Notifications", "Search notifications"), ("History", "History", "Search captures"),
                 ("Logs", "Logs", "Search the log")]

# The box and the computed values that the documents give these controls, read in one step. A token's colour
# is read through a probe element, so the comparison is with the colour the engine resolves.
MEASURE = """
const element = typeof arguments[0] === 'string' ? document.querySelector(arguments[0]) : arguments[0];
if (!element) return null;
const style = getComputedStyle(element);
const box = element.getBoundingClientRect();
const probe = document.createElement('span');
document.body.append(probe);
const resolved = (property, value) => { probe.style.setProperty(property, value); return getComputedStyle(probe).getPropertyValue(property); };
const tokens = {
  controlHover: resolved('background-color', 'var(--qx-control-hover)'),
  borderStrong: resolved('color', 'var(--qx-border-strong)'),
  fontKeys: resolved('font-family', 'var(--font-keys)'),
};
probe.remove();
const row = element.parentElement.getBoundingClientRect();
const others = [...element.parentElement.children].filter((e) => e !== element)
  .reduce((sum, e) => sum + e.getBoundingClientRect().width, 0);
const gaps = (element.parentElement.children.length - 1) * parseFloat(getComputedStyle(element.parentElement).columnGap || '0');
return {
  width: box.width, height: box.height, rowWidth: row.width, free: row.width - others - gaps,
  radius: style.borderTopLeftRadius, background: style.backgroundColor, fontFamily: style.fontFamily,
  fontWeight: style.fontWeight, gap: style.columnGap, paddingLeft: style.paddingLeft, paddingRight: style.paddingRight,
  border: style.borderTopWidth, shadow: style.boxShadow, tokens,
};
"""


def measure(app, target):
    return app.driver.execute_script(MEASURE, target)


def search_label(app, placeholder):
    field = app.wait_for(lambda: app.driver.find_elements("css selector", f"input[placeholder='{placeholder}']"), 30,
                         f"no search field {placeholder!r}")[0]
    return app.driver.execute_script("return arguments[0].closest('label');", field)


def test_shared_controls_keep_their_sizes_on_every_screen(signed_in):
    app = signed_in
    in_mod_panel(app)
    title_bar = measure(app, "header")
    assert (title_bar["height"], title_bar["paddingLeft"], title_bar["paddingRight"]) == (48, "16px", "8px"), title_bar

    open_settings(app)
    open_tab(app, "Keybinds", "Keybinds")
    app.wait_for(lambda: app.driver.find_elements("css selector", f"{RECORDER} kbd"), 30, "the key caps never showed")
    cap = measure(app, f"{RECORDER} kbd")
    assert (cap["height"], cap["radius"], cap["fontWeight"]) == (24, "7px", "500"), cap
    assert cap["background"] == cap["tokens"]["controlHover"], cap
    assert cap["fontFamily"] == cap["tokens"]["fontKeys"], cap
    recorder = measure(app, RECORDER)
    assert (recorder["height"], recorder["gap"], recorder["paddingLeft"], recorder["border"]) == (32, "8px", "6px", "0px"), recorder
    assert recorder["radius"] == "999px" and recorder["shadow"] == "none", recorder

    press(app, "Change keybind for Copy Username")
    app.wait_for(lambda: app.driver.find_elements("css selector", f"{RECORDER}[data-recording='true']"), 30,
                 "the recorder never started recording")
    recording = measure(app, RECORDER)
    assert (recording["height"], recording["paddingLeft"]) == (32, "12px"), recording
    assert "inset" in recording["shadow"] and recording["tokens"]["borderStrong"] in recording["shadow"], recording
    screenshot(app, "sizes-keybinds-recording")
    ActionChains(app.driver).send_keys(Keys.ESCAPE).perform()
    app.wait_for(lambda: not app.driver.find_elements("css selector", f"{RECORDER}[data-recording='true']"), 30,
                 "Escape never ended the recording")

    for label, title, placeholder in SEARCH_FIELDS:
        open_tab(app, label, title)
        field = measure(app, search_label(app, placeholder))
        assert (field["height"], field["radius"]) == (36, "12px"), (label, field)
        # The field takes the row's free width beside the page's other tools.
        assert abs(field["width"] - field["free"]) <= 1 and field["width"] > field["rowWidth"] / 2, (label, field)
        screenshot(app, f"sizes-{label.lower()}-search")

    press(app, "Mod Panel")


def test_the_sign_in_button_keeps_its_height(main):
    app = main
    on_sign_in_screen(app)
    button = measure(app, app.driver.execute_script(
        "return [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Continue with Discord'));"))
    assert button["height"] == 44, button
    screenshot(app, "sizes-sign-in")
