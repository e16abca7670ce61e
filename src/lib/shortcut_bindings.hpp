// The shortcut service of the running program: X11 key grabs on a connection and thread of their own.
// Every press is carried to the main thread before it acts, so windows and the clipboard are touched there
// only, and grabs are made and released on the main thread in the order they were asked for.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/x11/key_grabber.hpp"
#include "src/lib/main_thread_call.hpp"
#include "src/overlay/overlay_controller.hpp"
#include "src/pipeline/capture_trigger.hpp"
#include "src/shortcuts/shortcuts.hpp"

namespace tolvo {

class X11Hotkeys final : public shortcuts::HotkeyService {
 public:
  // Without a grabber every registration fails with `unavailable`.
  X11Hotkeys(MainThread& main, std::unique_ptr<x11::KeyGrabber> grabber, std::string unavailable)
      : main_(main), grabber_(std::move(grabber)), unavailable_(std::move(unavailable)) {}

  Result<void, std::string> register_hotkey(const hotkeys::Accelerator& key, Handler handler) override;
  Result<void, std::string> unregister_hotkey(const hotkeys::Accelerator& key) override;
  Result<void, std::string> unregister_all() override;
  bool is_registered(const hotkeys::Accelerator& key) override;

 private:
  MainThread& main_;
  std::unique_ptr<x11::KeyGrabber> grabber_;
  std::string unavailable_;
  std::mutex mutex_;
  std::vector<std::pair<hotkeys::Accelerator, x11::GrabId>> grabs_;
};

class ShellShortcutTargets final : public shortcuts::ShortcutTargets {
 public:
  ShellShortcutTargets(MainThread& main, pipeline::CaptureTrigger& trigger, overlay::OverlayPanel& overlay)
      : main_(main), trigger_(trigger), overlay_(overlay) {}

  void trigger_capture() override { pipeline::trigger_capture(trigger_); }
  void close_overlay() override { overlay_.close_overlay(); }
  bool is_overlay_visible() override { return overlay_.is_visible().value_or(false); }
  Result<void, std::string> write_clipboard(const std::string& text) override;

 private:
  MainThread& main_;
  pipeline::CaptureTrigger& trigger_;
  overlay::OverlayPanel& overlay_;
};

// What the settings and keybind commands register through. Nothing is in force before `start`.
class ShortcutBindings final : public config::ShortcutRegistrar {
 public:
  // Main thread, at setup once the overlay and the capture trigger exist: registers the keybinds and
  // takes over the overlay's close key.
  void start(shell::Application& app, state::AppState& state, pipeline::CaptureTrigger& trigger,
             overlay::OverlayController& overlay);

  std::vector<std::string> apply_keybinds() override;

 private:
  std::unique_ptr<MainThread> main_;
  std::unique_ptr<X11Hotkeys> hotkeys_;
  std::unique_ptr<ShellShortcutTargets> targets_;
  std::unique_ptr<shortcuts::Shortcuts> shortcuts_;
};

}  // namespace tolvo
