// The services the command layer works through, wired to the files and the settings. Display-free.
#pragma once

#include "platform/paths/app_paths.hpp"
#include "src/config/keybind_commands.hpp"
#include "src/config/settings_update.hpp"
#include "src/overlay/overlay_panel.hpp"

namespace tolvo {

// A change of settings reaches the debug log, settings.json, the shortcuts and the overlay.
class AppSettingsEffects final : public config::SettingsEffects {
 public:
  AppSettingsEffects(const paths::AppPaths& paths, config::ShortcutRegistrar& shortcuts, overlay::OverlayPanel& overlay)
      : paths_(paths), shortcuts_(shortcuts), overlay_(overlay) {}

  void set_debug_log(bool on) override;
  Result<void, AppError> save(const config::Settings& settings) override;
  void apply_keybinds() override;
  void close_overlay() override { overlay_.close_overlay(); }

 private:
  const paths::AppPaths& paths_;
  config::ShortcutRegistrar& shortcuts_;
  overlay::OverlayPanel& overlay_;
};

}  // namespace tolvo
