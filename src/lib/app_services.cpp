#include "src/lib/app_services.hpp"

#include "src/config/store/file_store.hpp"
#include "src/diagnostics/log_commands.hpp"

namespace tolvo {

void AppSettingsEffects::set_debug_log(bool on) { diagnostics::set_debug_log(paths_, on); }

Result<void, AppError> AppSettingsEffects::save(const config::Settings& settings) {
  return config::write_json_file(paths_, config::settings_file, settings);
}

// Registration failures are logged by the shortcut service itself.
void AppSettingsEffects::apply_keybinds() { (void)shortcuts_.apply_keybinds(); }

}  // namespace tolvo
