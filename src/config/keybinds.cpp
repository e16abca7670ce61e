/*
 * Supplies the built-in shortcuts and loads the stored ones: the defaults are handed over as the
 * fallback record, and whichever record comes back goes through the same in-memory repair.
 */
#include "src/config/keybinds.hpp"

#include "src/config/keybind_rules.hpp"
#include "src/config/store/file_store.hpp"

namespace tolvo::config {

std::string_view default_combo(GlobalAction action) {
  switch (action) {
    case GlobalAction::closeOverlay: return "Escape";
    case GlobalAction::copyUsername: return "CommandOrControl+Shift+C";
    case GlobalAction::copyRawText: return "CommandOrControl+Shift+R";
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return "";
}

Keybinds default_keybinds() {
  Keybinds keybinds;
  keybinds.capture.push_back(CaptureKeybind{std::string(default_capture_keybind_id), "CommandOrControl+Shift+X",
                                            true, "", KeybindPlatform::any});
  for (GlobalAction action : all_global_actions) {
    keybinds.global.push_back(GlobalKeybind{action, std::string(default_combo(action))});
  }
  return keybinds;
}

Keybinds load_keybinds(const paths::AppPaths& paths) {
  Keybinds keybinds = load_json_or_default(paths, keybinds_file, default_keybinds());
  // A decoded list may lack an action or repeat an id.
  repair_keybinds(keybinds);
  return keybinds;
}

}  // namespace tolvo::config
