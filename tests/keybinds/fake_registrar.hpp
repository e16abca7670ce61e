// A registrar that registers nothing but answers as the real one does: it reads the keybinds in memory,
// skips "windows" capture keybinds, and reports mouse shortcuts and combinations marked as held by
// another application. With capture switched off it registers nothing and reports nothing.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/rw_cell.hpp"
#include "platform/hotkeys/mouse_shortcut.hpp"
#include "src/config/keybind_commands.hpp"

namespace tolvo::config {

class FakeRegistrar : public ShortcutRegistrar {
 public:
  explicit FakeRegistrar(const RwCell<Keybinds>& keybinds) : keybinds_(keybinds) {}

  std::vector<std::string> apply_keybinds() override {
    Keybinds current = keybinds_.read();
    applied.push_back(current);
    if (after_apply) after_apply();
    if (!capture_enabled) return {};
    std::vector<std::string> failures;
    auto put_in_force = [&](const std::string& combo) {
      if (combo.empty()) return;
      if (hotkeys::parse_mouse_shortcut(combo) || held_elsewhere.count(combo)) failures.push_back(combo);
    };
    for (const auto& keybind : current.capture) {
      if (keybind.platform != KeybindPlatform::windows) put_in_force(keybind.combo);
    }
    for (const auto& keybind : current.global) put_in_force(keybind.combo);
    return failures;
  }

  bool capture_enabled = true;
  std::set<std::string> held_elsewhere;
  std::function<void()> after_apply;
  std::vector<Keybinds> applied;  // the record in memory at each registration

 private:
  const RwCell<Keybinds>& keybinds_;
};

}  // namespace tolvo::config
