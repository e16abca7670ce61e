// Synthetic input for tests through the XTest extension: the X server treats it as real hardware input,
// so grabs and focus behave as they would for a user.
#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/hotkeys/accelerator.hpp"
#include "platform/hotkeys/mouse_shortcut.hpp"
#include "platform/x11/connection.hpp"

namespace tolvo::xtest {

class InputDriver {
 public:
  // `display_name` null means $DISPLAY. Fails when the server has no XTest.
  static Result<InputDriver, std::string> open(const char* display_name = nullptr);

  Result<void, std::string> move_pointer(int x, int y);
  // Moves to (x, y), then presses and releases `button` (1 left, 2 middle, 3 right, 8 back, 9 forward).
  Result<void, std::string> click(int x, int y, unsigned button = 1);
  // Modifiers down, the key down and up, modifiers up, in that order.
  Result<void, std::string> press_accelerator(const hotkeys::Accelerator& accelerator);
  // Modifiers down, the shortcut's button down and up, modifiers up.
  Result<void, std::string> press_mouse_shortcut(const hotkeys::MouseShortcut& shortcut);
  // One key by keysym name ("Num_Lock", "Escape"), down and up.
  Result<void, std::string> tap_key(const std::string& keysym_name);
  // Presses or releases one key only, to hold it.
  Result<void, std::string> key_down(const std::string& keysym_name);
  Result<void, std::string> key_up(const std::string& keysym_name);
  // Presses or releases one button only, to hold it.
  Result<void, std::string> button_down(unsigned button) { return send_button(button, true); }
  Result<void, std::string> button_up(unsigned button) { return send_button(button, false); }

  x11::Connection& connection() { return connection_; }

 private:
  explicit InputDriver(x11::Connection connection) : connection_(std::move(connection)) {}
  Result<void, std::string> send_key(const std::string& keysym_name, bool down);
  Result<void, std::string> send_button(unsigned button, bool down);
  x11::Connection connection_;
};

}  // namespace tolvo::xtest
