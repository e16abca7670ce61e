/*
 * Carries out changes to the keybinds. A command checks its arguments, takes a copy of the record
 * in memory, edits the copy with the functions of keybind_rules and hands the old and new records
 * to commit_keybinds. That saves before it registers, because the registrar works from the record
 * in memory. Bad input and failed writes come back as an Err, while a clash comes back as a
 * KeybindChange with its flag set to true.
 */
#include "src/config/keybind_commands.hpp"

#include <algorithm>

#include "src/config/keybind_rules.hpp"
#include "src/config/store/file_store.hpp"

namespace tolvo::config {

Result<Keybinds, AppError> save_keybinds(const KeybindContext& context, Keybinds keybinds) {
  // The previous record is kept until the write has succeeded, since it is the only thing a failed
  // write can be undone with.
  Keybinds previous = context.keybinds.exchange(keybinds);
  if (auto written = write_json_file(context.paths, keybinds_file, keybinds); !written) {
    context.keybinds.replace(std::move(previous));
    return Err{std::move(written).error()};
  }
  return keybinds;
}

Result<KeybindChange, AppError> commit_keybinds(const KeybindContext& context, Keybinds old, Keybinds next,
                                                const std::optional<std::string>& combo) {
  if (auto saved = save_keybinds(context, next); !saved) return Err{std::move(saved).error()};
  auto failures = context.registrar.apply_keybinds();
  // Only the combination of this change can undo it; other shortcuts that fail to register are
  // ignored here. Delete, label and promote pass no combination and so are never undone for a
  // registration failure. The match is on exact text, so the registrar has to give back
  // combinations as they are stored.
  if (combo && std::find(failures.begin(), failures.end(), *combo) != failures.end()) {
    // If this second save fails, save_keybinds puts `next` back in memory, the registrations stay
    // as they are, and the caller gets the write's error instead of a conflict.
    if (auto restored = save_keybinds(context, old); !restored) return Err{std::move(restored).error()};
    (void)context.registrar.apply_keybinds();
    return KeybindChange{std::move(old), true};
  }
  return KeybindChange{std::move(next), false};
}

Result<KeybindChange, AppError> save_capture_keybind(const KeybindContext& context,
                                                     const std::optional<std::string>& id, const std::string& combo) {
  if (id) {
    if (auto valid = check_keybind_id(*id); !valid) return Err{std::move(valid).error()};
  }
  if (auto valid = check_combo(combo); !valid) return Err{std::move(valid).error()};
  Keybinds current = context.keybinds.read();
  // A clash found here is answered before anything is written or registered. Passing `id` leaves
  // the keybind's own entry out, so saving its combination again is no clash.
  if (combo_in_use(current, combo, id, std::nullopt)) return KeybindChange{std::move(current), true};
  // The copy has to be taken before the edit, because commit_keybinds needs the unedited record to
  // go back to.
  Keybinds old = current;
  put_capture_combo(current, id, combo);
  return commit_keybinds(context, std::move(old), std::move(current), combo);
}

Result<KeybindChange, AppError> delete_capture_keybind(const KeybindContext& context, const std::string& id) {
  if (auto valid = check_keybind_id(id); !valid) return Err{std::move(valid).error()};
  Keybinds current = context.keybinds.read();
  Keybinds old = current;
  // An id that matches nothing removes nothing, yet the record is still saved and the shortcuts
  // registered again.
  remove_capture_keybind(current, id);
  return commit_keybinds(context, std::move(old), std::move(current), std::nullopt);
}

Result<KeybindChange, AppError> label_capture_keybind(const KeybindContext& context, const std::string& id,
                                                      const std::string& name, KeybindPlatform platform) {
  if (auto valid = check_keybind_id(id); !valid) return Err{std::move(valid).error()};
  if (auto valid = check_keybind_name(name); !valid) return Err{std::move(valid).error()};
  Keybinds current = context.keybinds.read();
  Keybinds old = current;
  auto& capture = current.capture;
  auto own = std::find_if(capture.begin(), capture.end(), [&](const CaptureKeybind& k) { return k.id == id; });
  // An unknown id skips the edit, and the unchanged record is committed and returned without an
  // error.
  if (own != capture.end()) {
    own->name = clean_keybind_name(name);
    own->platform = platform;
    // A new platform can make the keybind overlap another with the same combination.
    if (combo_in_use(current, own->combo, id, std::nullopt)) return KeybindChange{std::move(old), true};
  }
  return commit_keybinds(context, std::move(old), std::move(current), std::nullopt);
}

Result<KeybindChange, AppError> promote_capture_keybind(const KeybindContext& context, const std::string& id) {
  if (auto valid = check_keybind_id(id); !valid) return Err{std::move(valid).error()};
  Keybinds current = context.keybinds.read();
  Keybinds old = current;
  set_primary_capture_keybind(current, id);
  // No combination changes here, so none is passed, and a shortcut that fails to register does not
  // undo the promotion.
  return commit_keybinds(context, std::move(old), std::move(current), std::nullopt);
}

Result<KeybindChange, AppError> save_global_keybind(const KeybindContext& context, GlobalAction action,
                                                    const std::string& combo) {
  if (auto valid = check_combo(combo); !valid) return Err{std::move(valid).error()};
  Keybinds current = context.keybinds.read();
  // The action's own keybind is left out, so saving its combination again is no clash.
  if (combo_in_use(current, combo, std::nullopt, action)) return KeybindChange{std::move(current), true};
  Keybinds old = current;
  set_global_combo(current, action, combo);
  return commit_keybinds(context, std::move(old), std::move(current), combo);
}

// Both outcomes, a change made and a conflict, are written in the same JSON form.
std::string serialize_keybind_change(const KeybindChange& change) { return json::write(change); }

}  // namespace tolvo::config
