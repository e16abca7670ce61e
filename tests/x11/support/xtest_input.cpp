/*
 * Plays keyboard and mouse input into an X server through the XTest extension, so that other
 * clients see it as real input. open makes the connection and checks for the extension; every key
 * goes through send_key and every button through send_button. The shortcut methods hold the
 * modifiers down around the key or button and let them go in reverse order.
 */
#include "tests/x11/support/xtest_input.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/x11/mouse_buttons.hpp"


namespace tolvo::xtest {
namespace {

// Uses the left-hand key for each modifier bit. The order is fixed, and callers walk it backwards
// to release.
std::vector<std::string> modifier_keys(std::uint8_t modifiers) {
  std::vector<std::string> keys;
  if (modifiers & hotkeys::modifier_control) keys.emplace_back("Control_L");
  if (modifiers & hotkeys::modifier_shift) keys.emplace_back("Shift_L");
  if (modifiers & hotkeys::modifier_alt) keys.emplace_back("Alt_L");
  if (modifiers & hotkeys::modifier_super) keys.emplace_back("Super_L");
  return keys;
}


}  // namespace

Result<InputDriver, std::string> InputDriver::open(const char* display_name) {
  auto connection = x11::Connection::open(display_name);
  if (!connection) return Err(connection.error());
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection->display(), &event_base, &error_base, &major, &minor)) {
    return Err(std::string("the X server has no XTest extension"));
  }
  return InputDriver(std::move(*connection));
}

// Turns the name into a keysym and that into a keycode, with a separate error for each step: a
// name X does not know, or a key this keyboard lacks. Only the keycode is sent, so a symbol that
// needs Shift does not get it from here.
Result<void, std::string> InputDriver::send_key(const std::string& keysym_name, bool down) {
  Display* display = connection_.display();
  KeySym keysym = XStringToKeysym(keysym_name.c_str());
  if (keysym == NoSymbol) return Err("unknown key \"" + keysym_name + "\"");
  KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return Err("the key \"" + keysym_name + "\" is not on this keyboard");
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  // Returns once the server has processed the event. Other clients may read it later, so tests
  // still have to wait for its effect.
  XSync(display, False);
  return Ok{};
}

// The button number goes to the server unchecked, and the result is Ok in each case.
Result<void, std::string> InputDriver::send_button(unsigned button, bool down) {
  XTestFakeButtonEvent(connection_.display(), button, down ? True : False, CurrentTime);
  XSync(connection_.display(), False);
  return Ok{};
}

Result<void, std::string> InputDriver::move_pointer(int x, int y) {
  Display* display = connection_.display();
  // The coordinates are absolute positions on the default screen.
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XSync(display, False);
  return Ok{};
}

// The pointer moves first, since a button event happens wherever the pointer is. The first failing
// step ends the click.
Result<void, std::string> InputDriver::click(int x, int y, unsigned button) {
  if (auto moved = move_pointer(x, y); !moved) return moved;
  if (auto down = send_button(button, true); !down) return down;
  return send_button(button, false);
}

Result<void, std::string> InputDriver::key_down(const std::string& keysym_name) { return send_key(keysym_name, true); }

Result<void, std::string> InputDriver::key_up(const std::string& keysym_name) { return send_key(keysym_name, false); }

Result<void, std::string> InputDriver::tap_key(const std::string& keysym_name) {
  if (auto down = key_down(keysym_name); !down) return down;
  return key_up(keysym_name);
}

Result<void, std::string> InputDriver::press_accelerator(const hotkeys::Accelerator& accelerator) {
  std::vector<std::string> modifiers = modifier_keys(accelerator.modifiers);
  // The modifiers go down before the key because a grab is matched against the modifiers held at
  // the moment of the press.
  for (const std::string& key : modifiers) {
    if (auto down = key_down(key); !down) return down;
  }
  // Keeps the outcome until the modifiers are up, so that a failed key is still reported to the
  // caller.
  Result<void, std::string> tapped = tap_key(accelerator.keysym);
  // Modifiers always come up again, so a failed key does not leave the keyboard stuck.
  for (auto key = modifiers.rbegin(); key != modifiers.rend(); ++key) (void)key_up(*key);
  return tapped;
}

Result<void, std::string> InputDriver::press_mouse_shortcut(const hotkeys::MouseShortcut& shortcut) {
  // Packs the shortcut's separate flags into the mask that modifier_keys takes, with meta as the
  // super bit, so both kinds of shortcut press the same keys.
  std::uint8_t modifiers = 0;
  if (shortcut.ctrl) modifiers |= hotkeys::modifier_control;
  if (shortcut.shift) modifiers |= hotkeys::modifier_shift;
  if (shortcut.alt) modifiers |= hotkeys::modifier_alt;
  if (shortcut.meta) modifiers |= hotkeys::modifier_super;
  std::vector<std::string> keys = modifier_keys(modifiers);
  for (const std::string& key : keys) {
    if (auto down = key_down(key); !down) return down;
  }
  const unsigned button = x11::button_number(shortcut.button);
  Result<void, std::string> pressed = send_button(button, true);
  // The button is released only after a press that worked, and the result then is that of the
  // release.
  if (pressed) pressed = send_button(button, false);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) (void)key_up(*key);
  return pressed;
}

}  // namespace tolvo::xtest
