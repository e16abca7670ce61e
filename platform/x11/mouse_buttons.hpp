#pragma once

#include "platform/hotkeys/mouse_shortcut.hpp"

namespace tolvo::x11 {

// The X button number of an extra mouse button: mouse3 is the middle button, mouse4 and mouse5 are back
// and forward (X keeps 4 to 7 for the wheel).
constexpr unsigned button_number(hotkeys::MouseButton button) {
  switch (button) {
    case hotkeys::MouseButton::mouse3: return 2;
    case hotkeys::MouseButton::mouse4: return 8;
    case hotkeys::MouseButton::mouse5: return 9;
  }
  return 2;
}

}  // namespace tolvo::x11
