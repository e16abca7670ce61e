// The five keybind commands. Each change is saved first and then put into force by registering every
// shortcut again; a change whose own combination cannot be registered is undone and reported as a
// conflict. The commands run on the main thread one at a time, so their read-modify-write needs no lock
// beyond the cell's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/base/rw_cell.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/config/keybinds.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::config {

// Puts the keybinds held in memory into force.
class ShortcutRegistrar {
 public:
  virtual ~ShortcutRegistrar() = default;
  // Drops every registration and registers the keybinds now in memory. Gives the combination texts that
  // could not be put into force.
  virtual std::vector<std::string> apply_keybinds() = 0;
};

// What the keybind commands work on: the record in memory, the folder of keybinds.json and the shortcuts.
struct KeybindContext {
  RwCell<Keybinds>& keybinds;
  const paths::AppPaths& paths;
  ShortcutRegistrar& registrar;
};

// Replaces the record in memory and writes keybinds.json. When the write fails, memory gets the previous
// record back, so memory, file and registrations keep agreeing, and the write's error is returned.
Result<Keybinds, AppError> save_keybinds(const KeybindContext& context, Keybinds keybinds);

// Saves `next` and registers it. When `combo` is among the combinations that failed to register, `old` is
// saved and registered again and the reply is a conflict holding `old`.
Result<KeybindChange, AppError> commit_keybinds(const KeybindContext& context, Keybinds old, Keybinds next,
                                                const std::optional<std::string>& combo);

Result<KeybindChange, AppError> save_capture_keybind(const KeybindContext& context,
                                                     const std::optional<std::string>& id, const std::string& combo);
Result<KeybindChange, AppError> delete_capture_keybind(const KeybindContext& context, const std::string& id);
Result<KeybindChange, AppError> label_capture_keybind(const KeybindContext& context, const std::string& id,
                                                      const std::string& name, KeybindPlatform platform);
Result<KeybindChange, AppError> promote_capture_keybind(const KeybindContext& context, const std::string& id);
Result<KeybindChange, AppError> save_global_keybind(const KeybindContext& context, GlobalAction action,
                                                    const std::string& combo);

// The compact JSON of a reply.
std::string serialize_keybind_change(const KeybindChange& change);

}  // namespace tolvo::config
