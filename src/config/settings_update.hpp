// The command `update_settings`: the page sends a whole record, which replaces the stored one.
#pragma once

#include "platform/base/result.hpp"
#include "platform/base/rw_cell.hpp"
#include "src/config/settings.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::config {

// What a change of settings reaches beyond the record itself.
class SettingsEffects {
 public:
  virtual ~SettingsEffects() = default;
  virtual void set_debug_log(bool on) = 0;
  virtual Result<void, AppError> save(const Settings& settings) = 0;
  // Registers or removes the shortcuts for the current settings; failures are logged where they happen.
  virtual void apply_keybinds() = 0;
  virtual void close_overlay() = 0;
};

// Normalises `requested`, switches the debug log if asked, stores and saves the record, then re-applies
// the shortcuts (and closes the overlay) when capture was switched. When the save fails, the previous
// record and debug-log switch are restored, so memory and file agree, and the error is returned.
Result<Settings, AppError> update_settings(RwCell<Settings>& settings, Settings requested,
                                           SettingsEffects& effects);

}  // namespace tolvo::config
