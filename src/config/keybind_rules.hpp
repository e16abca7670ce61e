// The rules every keybind change follows: which ids, combinations and names are accepted, when a
// combination is taken, and the edits the keybind commands make to a record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "src/config/keybinds.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::config {

inline constexpr std::size_t max_keybind_name_input = 1000;  // characters accepted from a page
inline constexpr std::size_t max_keybind_name = 40;          // characters kept

// 1 to 64 bytes of ASCII letters, digits, "-" and "_"; otherwise "that id is not valid".
Result<void, AppError> check_keybind_id(std::string_view id);

// 1 to 64 printable ASCII bytes (no space) that parse as an accelerator or a mouse shortcut; otherwise
// "that shortcut is not valid".
Result<void, AppError> check_combo(std::string_view combo);

// At most 1000 characters and no control character (tabs and line breaks included); otherwise
// "that name is not valid".
Result<void, AppError> check_keybind_name(std::string_view name);

// The stored form of a label: trimmed of white space at both ends, then cut to 40 characters.
std::string clean_keybind_name(std::string_view name);

// Whether `combo` equals, ignoring ASCII case, a non-empty combination of another keybind: a capture
// keybind other than `id` whose platform overlaps the platform of `id` ("any" when `id` is absent or
// unknown), or a global keybind of an action other than `action`. Texts naming the same keys with other
// modifier words are not compared here.
bool combo_in_use(const Keybinds& keybinds, std::string_view combo, const std::optional<std::string>& id,
                  std::optional<GlobalAction> action);

// The first of "kb_1", "kb_2", ... that no capture keybind has as its id.
std::string next_keybind_id(const std::vector<CaptureKeybind>& capture);

// Replaces the combination of the keybind `id`; when there is none (or no id), appends a new keybind with
// a fresh id, which is primary only when it is the first one.
void put_capture_combo(Keybinds& keybinds, const std::optional<std::string>& id, std::string combo);

// Removes every capture keybind `id`; if no primary is left, the first remaining one becomes primary.
void remove_capture_keybind(Keybinds& keybinds, std::string_view id);

// The first global keybind of `action` gets `combo`; when the action has none, one is appended.
void set_global_combo(Keybinds& keybinds, GlobalAction action, std::string combo);

// Every capture keybind is primary exactly when its id is `id`; an unknown id leaves none primary.
void set_primary_capture_keybind(Keybinds& keybinds, std::string_view id);

// The start-up repair: unique capture ids, exactly one primary when there are capture keybinds, and at
// least one global keybind per action.
void repair_keybinds(Keybinds& keybinds);

}  // namespace tolvo::config
