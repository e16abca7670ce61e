// A hot-key service and shortcut targets that record what the shortcuts do, with keys that can be made
// to refuse registration as a key another program holds would.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "src/shortcuts/hotkey_service.hpp"
#include "src/shortcuts/shortcut_targets.hpp"

namespace tolvo::shortcuts {

inline hotkeys::Accelerator key(std::string_view text) { return hotkeys::parse_accelerator(text).value(); }

class FakeHotkeys final : public HotkeyService {
 public:
  Result<void, std::string> register_hotkey(const hotkeys::Accelerator& k, Handler handler) override {
    if (std::find(refused.begin(), refused.end(), k) != refused.end()) return Err(std::string("already taken by another program"));
    if (find(k) != held.end()) return Err(std::string("already registered"));
    held.emplace_back(k, std::move(handler));
    return Ok{};
  }
  Result<void, std::string> unregister_hotkey(const hotkeys::Accelerator& k) override {
    if (refuse_release) return Err(std::string("the display went away"));
    auto found = find(k);
    if (found == held.end()) return Err(std::string("not registered"));
    held.erase(found);
    return Ok{};
  }
  Result<void, std::string> unregister_all() override {
    held.clear();
    return Err(std::string("reported failures are dropped"));
  }
  bool is_registered(const hotkeys::Accelerator& k) override { return find(k) != held.end(); }

  // The service reports an event for a held key; false when the key is not held.
  bool send(const hotkeys::Accelerator& k, KeyState state) {
    auto found = find(k);
    if (found == held.end()) return false;
    found->second(state);
    return true;
  }
  bool press(std::string_view text) { return send(key(text), KeyState::pressed); }

  std::vector<hotkeys::Accelerator> keys() const {
    std::vector<hotkeys::Accelerator> out;
    for (const auto& entry : held) out.push_back(entry.first);
    return out;
  }

  std::vector<hotkeys::Accelerator> refused;  // as if another program held them
  bool refuse_release = false;

 private:
  std::vector<std::pair<hotkeys::Accelerator, Handler>>::iterator find(const hotkeys::Accelerator& k) {
    return std::find_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == k; });
  }
  std::vector<std::pair<hotkeys::Accelerator, Handler>> held;
};

class FakeTargets final : public ShortcutTargets {
 public:
  void trigger_capture() override { ++captures; }
  void close_overlay() override { ++closes; }
  bool is_overlay_visible() override { return overlay_visible; }
  Result<void, std::string> write_clipboard(const std::string& text) override {
    clipboard.push_back(text);
    return Ok{};
  }

  bool overlay_visible = false;
  int captures = 0;
  int closes = 0;
  std::vector<std::string> clipboard;
};

}  // namespace tolvo::shortcuts
