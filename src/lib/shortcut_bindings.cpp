/*
 * Registers system-wide shortcuts through an X11 key grabber and brings their handlers to the main
 * thread. A list pairs each accelerator with its grab, guarded by a mutex, and changes along with
 * the grabber. When the grabber cannot start, the rest is still built, and registering or
 * unregistering returns the stored reason.
 */
#include "src/lib/shortcut_bindings.hpp"

#include <algorithm>

#include "platform/shell/gtk/clipboard.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo {

Result<void, std::string> X11Hotkeys::register_hotkey(const hotkeys::Accelerator& key, Handler handler) {
  if (!grabber_) return Err(unavailable_);
  std::lock_guard lock(mutex_);
  // Checked here so that one accelerator never has two entries; unregistering removes just the
  // first match.
  if (std::ranges::any_of(grabs_, [&](const auto& grab) { return grab.first == key; })) {
    return Err(std::string("already registered"));
  }
  // The grabber's thread only posts; the handler runs on the main thread.
  auto grabbed = grabber_->grab(key, [main = &main_, handler = std::move(handler)](x11::KeyState state) {
    const auto pressed = state == x11::KeyState::pressed ? shortcuts::KeyState::pressed : shortcuts::KeyState::released;
    // The handler is copied into each posted call, because the same grab fires again for the
    // release and for later presses.
    main->post([handler, pressed] { handler(pressed); });
  });
  if (!grabbed) return Err(std::move(grabbed).error());
  // Listed only after the grab succeeded, so a refused key can be tried again.
  grabs_.emplace_back(key, *grabbed);
  return Ok{};
}

Result<void, std::string> X11Hotkeys::unregister_hotkey(const hotkeys::Accelerator& key) {
  if (!grabber_) return Err(unavailable_);
  std::lock_guard lock(mutex_);
  auto found = std::ranges::find_if(grabs_, [&](const auto& grab) { return grab.first == key; });
  if (found == grabs_.end()) return Err(std::string("that shortcut is not registered"));
  // On failure the entry stays, so the key still counts as registered and can be released later.
  if (auto released = grabber_->release(found->second); !released) return released;
  grabs_.erase(found);
  return Ok{};
}

Result<void, std::string> X11Hotkeys::unregister_all() {
  if (!grabber_) return Err(unavailable_);
  std::lock_guard lock(mutex_);
  grabber_->release_all();
  grabs_.clear();
  return Ok{};
}

// Needs no grabber check: without one nothing is ever added, so the answer is false.
bool X11Hotkeys::is_registered(const hotkeys::Accelerator& key) {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(grabs_, [&](const auto& grab) { return grab.first == key; });
}

Result<void, std::string> ShellShortcutTargets::write_clipboard(const std::string& text) {
  shell::write_clipboard_text(main_.app(), text);
  return Ok{};
}

// The order matters: the hotkeys and targets keep using the main-thread helper, and the shortcuts
// are built from both.
void ShortcutBindings::start(shell::Application& app, state::AppState& state, pipeline::CaptureTrigger& trigger,
                             overlay::OverlayController& overlay) {
  main_ = std::make_unique<MainThread>(app);
  auto grabber = x11::KeyGrabber::start();
  std::string unavailable;
  if (!grabber) {
    unavailable = "system-wide shortcuts are unavailable: " + grabber.error();
    diagnostics::warn(shortcuts::log_target, unavailable);
  }
  // A null grabber is passed on with the reason, so start-up continues without shortcuts.
  hotkeys_ = std::make_unique<X11Hotkeys>(*main_, grabber ? std::move(*grabber) : nullptr, unavailable);
  targets_ = std::make_unique<ShellShortcutTargets>(*main_, trigger, overlay);
  shortcuts_ = std::make_unique<shortcuts::Shortcuts>(*hotkeys_, state, *targets_);
  (void)shortcuts_->apply_keybinds();
  // Comes last because it hands out a pointer to the shortcuts, which this object continues to
  // own.
  overlay.attach_close_key(shortcuts_.get());
}

std::vector<std::string> ShortcutBindings::apply_keybinds() {
  // Before start there is nothing to apply, so no failures are reported.
  if (!shortcuts_) return {};
  return shortcuts_->apply_keybinds();
}

}  // namespace tolvo
