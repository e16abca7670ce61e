// The services the command layer works through, wired to the files and the settings. Display-free.
#pragma once

#include "platform/paths/app_paths.hpp"
#include "src/config/keybind_commands.hpp"
#include "src/config/settings_update.hpp"

namespace tolvo {

// A change of settings reaches the debug log, settings.json and the shortcuts. Closing the overlay waits
// for the overlay work; until then there is no overlay to close.
class AppSettingsEffects final : public config::SettingsEffects {
 public:
  AppSettingsEffects(const paths::AppPaths& paths, config::ShortcutRegistrar& shortcuts)
      : paths_(paths), shortcuts_(shortcuts) {}

  void set_debug_log(bool on) override;
  Result<void, AppError> save(const config::Settings& settings) override;
  void apply_keybinds() override;
  void close_overlay() override {}

 private:
  const paths::AppPaths& paths_;
  config::ShortcutRegistrar& shortcuts_;
};

}  // namespace tolvo
