/*
 * Holds the rules for keybinds: which ids, combinations and names are accepted, when two
 * combinations clash, and how the record is edited. The check functions only judge their input,
 * and the editing functions change the record given to them without checking or saving it, so a
 * caller runs the checks first. An empty combination counts as unbound throughout the clash test.
 * repair_keybinds puts a whole record in order: distinct capture ids, one primary capture keybind
 * and an entry for every global action.
 */
#include "src/config/keybind_rules.hpp"

#include <algorithm>

#include "platform/base/ascii.hpp"
#include "platform/base/unicode.hpp"
#include "platform/hotkeys/accelerator.hpp"
#include "platform/hotkeys/mouse_shortcut.hpp"

namespace tolvo::config {
namespace {

constexpr std::size_t max_id_bytes = 64;
constexpr std::size_t max_combo_bytes = 64;

// The ids made by next_keybind_id, such as "kb_1", have to stay within this set, or
// check_keybind_id would refuse them.
bool id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool printable_ascii(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 33 && byte <= 126;
}

// Two different specific platforms do not overlap, which lets the same combination be used once on
// each; `any` overlaps with everything.
bool platforms_overlap(KeybindPlatform a, KeybindPlatform b) {
  return a == b || a == KeybindPlatform::any || b == KeybindPlatform::any;
}

bool has_capture_id(const std::vector<CaptureKeybind>& capture, std::string_view id) {
  return std::any_of(capture.begin(), capture.end(), [&](const CaptureKeybind& k) { return k.id == id; });
}

// The first flagged keybind wins, and the first of the list is taken when none is flagged. Flags
// false, true, true become false, true, false; false, false becomes true, false. An empty list
// stays without a primary.
void ensure_one_primary(std::vector<CaptureKeybind>& capture) {
  if (capture.empty()) return;
  auto primary = std::find_if(capture.begin(), capture.end(), [](const CaptureKeybind& k) { return k.is_primary; });
  if (primary == capture.end()) primary = capture.begin();
  for (auto it = capture.begin(); it != capture.end(); ++it) it->is_primary = it == primary;
}

}  // namespace

Result<void, AppError> check_keybind_id(std::string_view id) {
  // Every accepted character is a single byte, so the byte limit is also a limit of 64 characters.
  if (id.empty() || id.size() > max_id_bytes || !std::all_of(id.begin(), id.end(), id_byte)) {
    return Err{AppError::runtime("that id is not valid")};
  }
  return Ok{};
}

Result<void, AppError> check_combo(std::string_view combo) {
  bool plain = !combo.empty() && combo.size() <= max_combo_bytes &&
               std::all_of(combo.begin(), combo.end(), printable_ascii);
  // The length and character tests run first, so the parsers see only short, visible ASCII text.
  // Either parser accepting it is enough: a combination can be a keyboard accelerator or a mouse
  // shortcut.
  if (plain && (hotkeys::parse_accelerator(combo).ok() || hotkeys::parse_mouse_shortcut(combo))) return Ok{};
  return Err{AppError::runtime("that shortcut is not valid")};
}

Result<void, AppError> check_keybind_name(std::string_view name) {
  auto characters = unicode::decode_utf8(name);
  // The count is of characters, not bytes, and is taken before any trimming, so surrounding spaces
  // count toward this limit.
  if (characters.size() > max_keybind_name_input ||
      std::any_of(characters.begin(), characters.end(), unicode::is_control)) {
    return Err{AppError::runtime("that name is not valid")};
  }
  return Ok{};
}

std::string clean_keybind_name(std::string_view name) {
  // White space is trimmed before the cut, so leading spaces do not take up room that the name
  // needs.
  return unicode::encode_utf8(
      unicode::take(unicode::trim_white_space(unicode::decode_utf8(name)), max_keybind_name));
}

bool combo_in_use(const Keybinds& keybinds, std::string_view combo, const std::optional<std::string>& id,
                  std::optional<GlobalAction> action) {
  if (combo.empty()) return false;
  // Without a matching id the platform is `any`, the widest case. That fits a new keybind, which
  // put_capture_combo creates with `any`, and a global keybind, which has no platform.
  KeybindPlatform platform = KeybindPlatform::any;
  if (id) {
    auto own = std::find_if(keybinds.capture.begin(), keybinds.capture.end(),
                            [&](const CaptureKeybind& k) { return k.id == *id; });
    if (own != keybinds.capture.end()) platform = own->platform;
  }
  // Unbound entries never match, and letter case is ignored, so "Ctrl+K" and "ctrl+k" clash.
  auto matches = [&](std::string_view other) { return !other.empty() && ascii::equals_ignoring_case(other, combo); };

  for (const auto& keybind : keybinds.capture) {
    if (id && keybind.id == *id) continue;
    if (platforms_overlap(keybind.platform, platform) && matches(keybind.combo)) return true;
  }
  // Global keybinds have no platform, so a match here is a clash whatever platform the capture
  // keybind has.
  for (const auto& keybind : keybinds.global) {
    if (action && keybind.action == *action) continue;
    if (matches(keybind.combo)) return true;
  }
  return false;
}

std::string next_keybind_id(const std::vector<CaptureKeybind>& capture) {
  // At most capture.size() ids are taken, so this ends by capture.size() + 1.
  for (std::size_t n = 1;; ++n) {
    // The lowest free number is taken: with kb_1 and kb_3 present the result is kb_2. The id of a
    // deleted keybind can therefore be given out again.
    std::string id = "kb_" + std::to_string(n);
    if (!has_capture_id(capture, id)) return id;
  }
}

void put_capture_combo(Keybinds& keybinds, const std::optional<std::string>& id, std::string combo) {
  auto& capture = keybinds.capture;
  if (id) {
    auto own = std::find_if(capture.begin(), capture.end(), [&](const CaptureKeybind& k) { return k.id == *id; });
    // When the given id is not found, the code falls through and appends a keybind under a newly
    // made id; the given one is not used.
    if (own != capture.end()) {
      own->combo = std::move(combo);
      return;
    }
  }
  // This is read before the append so that the first keybind of an empty list becomes the primary
  // one.
  bool first = capture.empty();
  capture.push_back(CaptureKeybind{next_keybind_id(capture), std::move(combo), first, "", KeybindPlatform::any});
}

void remove_capture_keybind(Keybinds& keybinds, std::string_view id) {
  auto& capture = keybinds.capture;
  std::erase_if(capture, [&](const CaptureKeybind& k) { return k.id == id; });
  bool has_primary = std::any_of(capture.begin(), capture.end(), [](const CaptureKeybind& k) { return k.is_primary; });
  // Removing the primary keybind hands the flag to the first one left. Removing another leaves the
  // primary as it was, and an emptied list has none.
  if (!has_primary && !capture.empty()) capture.front().is_primary = true;
}

void set_global_combo(Keybinds& keybinds, GlobalAction action, std::string combo) {
  auto& global = keybinds.global;
  auto own = std::find_if(global.begin(), global.end(), [&](const GlobalKeybind& k) { return k.action == action; });
  // An existing entry is changed in place, so its position in the list is kept; an action without
  // an entry gets one at the end.
  if (own != global.end()) {
    own->combo = std::move(combo);
  } else {
    global.push_back(GlobalKeybind{action, std::move(combo)});
  }
}

void set_primary_capture_keybind(Keybinds& keybinds, std::string_view id) {
  for (auto& keybind : keybinds.capture) keybind.is_primary = keybind.id == id;
}

void repair_keybinds(Keybinds& keybinds) {
  auto& capture = keybinds.capture;
  std::vector<std::string> seen;
  for (auto& keybind : capture) {
    // The first holder keeps its id. The new id is chosen against the whole list, not only the
    // part already seen, so it cannot collide with a later entry: kb_1, kb_1, kb_2 becomes kb_1,
    // kb_3, kb_2.
    if (std::find(seen.begin(), seen.end(), keybind.id) != seen.end()) keybind.id = next_keybind_id(capture);
    seen.push_back(keybind.id);
  }
  ensure_one_primary(capture);
  for (GlobalAction action : all_global_actions) {
    bool present = std::any_of(keybinds.global.begin(), keybinds.global.end(),
                               [&](const GlobalKeybind& k) { return k.action == action; });
    // Only absent actions get their default. An entry that is present is left alone, even when its
    // combination is empty.
    if (!present) keybinds.global.push_back(GlobalKeybind{action, std::string(default_combo(action))});
  }
}

}  // namespace tolvo::config
