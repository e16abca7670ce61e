// Mouse shortcuts in the shortcut notation: modifier words and one of the extra mouse buttons, for example
// "Shift+Mouse4". They are part of the notation but cannot be grabbed system-wide on this platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvo::hotkeys {

enum class MouseButton : std::uint8_t { mouse3, mouse4, mouse5 };

struct MouseShortcut {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  MouseButton button = MouseButton::mouse3;

  bool operator==(const MouseShortcut&) const = default;
};

// Words between "+" are trimmed of white space and compared in ASCII lower case; the button comes last.
// None when the text is not a mouse shortcut.
std::optional<MouseShortcut> parse_mouse_shortcut(std::string_view text);

}  // namespace tolvo::hotkeys
