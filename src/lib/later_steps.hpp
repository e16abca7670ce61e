// Start-up steps whose services are not built yet. Each is called in its place in start-up so the order
// stays right when the service arrives; until then each does nothing.
#pragma once

#include "src/config/keybind_commands.hpp"

namespace tolvo {

// Filled by the tray work: the tray icon with the application's window icon.
void create_tray_icon();
// Filled by the tray work: the tray panel window "panel".
void create_tray_panel();
// Filled by the overlay work: window "overlay" as a floating, non-activating panel.
void ensure_overlay_panel();
// Filled by the shortcut work: registers the capture and action shortcuts.
void register_shortcuts();
// Filled by the focus-watcher work: the thread "tolvo-focus".
void start_focus_watcher();
// Filled by the capture work: loads the name reader on a blocking worker.
void start_recognizer_warmup();

// The shortcut service as the settings and keybind commands see it until the shortcut work arrives: no
// shortcut is registered, so none can fail to register.
class UnbuiltShortcuts final : public config::ShortcutRegistrar {
 public:
  std::vector<std::string> apply_keybinds() override { return {}; }
};

}  // namespace tolvo
