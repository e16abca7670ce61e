/*
 * Turns the stored keybinds into hot-key registrations and sends each press to its action.
 * apply_keybinds clears the service, builds a list without duplicate keys and registers from it;
 * the handler made in register_action carries the action number to dispatch_shortcut_action. The
 * close key is also remembered under its own mutex, because sync_close_key registers and releases
 * it later as the overlay shows and hides.
 */
#include "src/shortcuts/shortcuts.hpp"

#include <algorithm>

#include "platform/hotkeys/mouse_shortcut.hpp"
#include "src/diagnostics/log.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::shortcuts {
namespace {

constexpr auto close_action = static_cast<std::uint8_t>(config::GlobalAction::closeOverlay);
constexpr auto copy_username_action = static_cast<std::uint8_t>(config::GlobalAction::copyUsername);
constexpr auto copy_raw_action = static_cast<std::uint8_t>(config::GlobalAction::copyRawText);

struct Wanted {
  hotkeys::Accelerator key;
  std::string combo;
  std::uint8_t action;
};

// The first keybind met keeps a hot key: capture keybinds before global ones, earlier before later.
void want(std::vector<Wanted>& wanted, std::vector<std::string>& failures, const std::string& combo,
          std::uint8_t action) {
  if (combo.empty()) return;
  if (hotkeys::parse_mouse_shortcut(combo)) {
    diagnostics::warn(log_target, "mouse shortcut " + combo + " only works on Windows");
    failures.push_back(combo);
    return;
  }
  auto key = hotkeys::parse_accelerator(combo);
  if (!key) {
    diagnostics::warn(log_target, "could not parse shortcut " + combo + ": " + key.error());
    failures.push_back(combo);
    return;
  }
  // Parsed keys are compared, so a second spelling of a taken key is dropped here, without a
  // warning or a failure entry.
  if (std::any_of(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.key == *key; })) return;
  wanted.push_back({std::move(*key), combo, action});
}

std::vector<Wanted> wanted_shortcuts(const config::Keybinds& keybinds, std::vector<std::string>& failures) {
  std::vector<Wanted> wanted;
  for (const auto& keybind : keybinds.capture) {
    // Skipped before want sees it, so its combo neither claims a key nor counts as a failure.
    if (keybind.platform == config::KeybindPlatform::windows) continue;
    want(wanted, failures, keybind.combo, capture_action);
  }
  for (const auto& keybind : keybinds.global) {
    want(wanted, failures, keybind.combo, static_cast<std::uint8_t>(keybind.action));
  }
  return wanted;
}

}  // namespace

std::vector<std::string> Shortcuts::apply_keybinds() {
  (void)service_.unregister_all();
  // Cleared before the early return, or sync_close_key could register the old key again while
  // capture is off.
  set_close_key(std::nullopt);
  if (!app_.settings.read().behaviour.capture_enabled) return {};

  std::vector<std::string> failures;
  for (const auto& shortcut : wanted_shortcuts(app_.keybinds.read(), failures)) {
    if (shortcut.action == close_action) {
      // Remembered even when the overlay is hidden and registration is skipped, since
      // sync_close_key takes the key from here at the next show.
      set_close_key(shortcut.key);
      if (!targets_.is_overlay_visible()) continue;
    }
    if (auto registered = register_action(shortcut.key, shortcut.action); !registered) {
      diagnostics::warn(log_target, "could not register shortcut " + shortcut.combo + ": " + registered.error());
      failures.push_back(shortcut.combo);
    }
  }
  return failures;
}

void Shortcuts::dispatch_shortcut_action(std::uint8_t action) {
  switch (action) {
    case close_action: targets_.close_overlay(); return;
    case copy_username_action: copy_last_candidate_text(CandidateText::username); return;
    case copy_raw_action: copy_last_candidate_text(CandidateText::raw); return;
    // Covers capture_action, 255, and any action value without a case above.
    default: targets_.trigger_capture(); return;
  }
}

void Shortcuts::copy_last_candidate_text(CandidateText which) {
  const auto chosen = app_.chosen.read();
  if (!chosen) return;
  (void)targets_.write_clipboard(which == CandidateText::username ? chosen->username : chosen->raw);
}

void Shortcuts::sync_close_key(bool visible) {
  const auto key = close_key();
  if (!key) return;
  // When the service already matches the wanted visibility, neither branch runs; a failed
  // registration is tried again at the next visible call.
  const bool registered = service_.is_registered(*key);
  if (visible && !registered) {
    if (auto held = register_action(*key, close_action); !held) {
      diagnostics::warn(log_target, "could not hold the close key: " + held.error());
    }
  } else if (registered && !visible) {
    if (auto released = service_.unregister_hotkey(*key); !released) {
      diagnostics::warn(log_target, "could not release the close key: " + released.error());
    }
  }
}

std::optional<hotkeys::Accelerator> Shortcuts::close_key() const {
  // Returning a copy means the mutex is not held during the caller's service calls.
  std::lock_guard lock(close_key_mutex_);
  return close_key_;
}

Result<void, std::string> Shortcuts::register_action(const hotkeys::Accelerator& key, std::uint8_t action) {
  // The handler holds a bare this, so this object must outlive the registration. Releases are
  // ignored, so one press acts once.
  return service_.register_hotkey(key, [this, action](KeyState state) {
    if (state == KeyState::pressed) dispatch_shortcut_action(action);
  });
}

void Shortcuts::set_close_key(std::optional<hotkeys::Accelerator> key) {
  std::lock_guard lock(close_key_mutex_);
  close_key_ = std::move(key);
}

}  // namespace tolvo::shortcuts
