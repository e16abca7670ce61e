// The accelerator notation of system-wide shortcuts: modifier words and one key joined by "+", for
// example "CommandOrControl+Shift+X". Words are matched without regard to case. On this platform
// "CommandOrControl" means Control. Each key is named by its X11 keysym name, so the grab layer can look
// it up directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace tolvo::hotkeys {

enum Modifier : std::uint8_t {
  modifier_control = 1 << 0,
  modifier_shift = 1 << 1,
  modifier_alt = 1 << 2,
  modifier_super = 1 << 3,
};

// A parsed shortcut. Two texts that parse to equal values are the same shortcut ("Ctrl+x" and
// "control+X").
struct Accelerator {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string keysym;          // "x", "F5", "space", "Escape", ...

  bool operator==(const Accelerator&) const = default;
};

// Modifier words first, the key last: "Shift+F5", "Ctrl+Alt+Delete", "Escape". The error says what is
// wrong with the text.
Result<Accelerator, std::string> parse_accelerator(std::string_view text);

}  // namespace tolvo::hotkeys
