/*
 * Applies a whole settings record, saving it before any shortcut or overlay is touched, so a
 * failed save has only the shared record and the debug-log switch to undo.
 */
#include "src/config/settings_update.hpp"

namespace tolvo::config {

Result<Settings, AppError> update_settings(RwCell<Settings>& settings, Settings requested,
                                           SettingsEffects& effects) {
  Settings next = normalise_settings(std::move(requested));
  const Settings previous = settings.read();
  const bool debug_log_changed = next.behaviour.debug_log != previous.behaviour.debug_log;

  if (debug_log_changed) effects.set_debug_log(next.behaviour.debug_log);
  settings.replace(next);

  if (auto saved = effects.save(next); !saved) {
    settings.replace(previous);
    if (debug_log_changed) effects.set_debug_log(previous.behaviour.debug_log);
    return Err{std::move(saved).error()};
  }

  // Comes after the replacement, because `apply_keybinds` is given no record and goes by the
  // current settings.
  if (next.behaviour.capture_enabled != previous.behaviour.capture_enabled) {
    effects.apply_keybinds();
    if (!next.behaviour.capture_enabled) effects.close_overlay();
  }
  return next;
}

}  // namespace tolvo::config
