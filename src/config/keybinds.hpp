// The user's shortcuts, stored in keybinds.json: capture keybinds, each of which starts a username
// capture, and one or more global keybinds per overlay action.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.hpp"
#include "platform/paths/app_paths.hpp"

namespace tolvo::config {

inline constexpr std::string_view keybinds_file = "keybinds.json";
inline constexpr std::string_view default_capture_keybind_id = "capture-default";

// Where a capture keybind is registered. "windows" keybinds stay editable but are never registered here.
enum class KeybindPlatform : std::uint8_t { any, windows, macos };

// The values are the action values the shortcut handler receives.
enum class GlobalAction : std::uint8_t { closeOverlay = 0, copyUsername = 1, copyRawText = 2 };
inline constexpr std::array<GlobalAction, 3> all_global_actions{GlobalAction::closeOverlay,
                                                                GlobalAction::copyUsername,
                                                                GlobalAction::copyRawText};

struct CaptureKeybind {
  std::string id;
  std::string combo;
  bool is_primary = false;
  std::string name;
  KeybindPlatform platform = KeybindPlatform::any;

  bool operator==(const CaptureKeybind&) const = default;
};

struct GlobalKeybind {
  GlobalAction action = GlobalAction::closeOverlay;
  std::string combo;

  bool operator==(const GlobalKeybind&) const = default;
};

struct Keybinds {
  std::vector<CaptureKeybind> capture;
  std::vector<GlobalKeybind> global;

  bool operator==(const Keybinds&) const = default;
};

// The reply of every keybind command: the keybinds in force, and whether the command changed nothing
// because the combination was taken or could not be registered.
struct KeybindChange {
  Keybinds keybinds;
  bool conflict = false;

  bool operator==(const KeybindChange&) const = default;
};

std::string_view default_combo(GlobalAction action);

// The record used when keybinds.json is missing or unreadable.
Keybinds default_keybinds();

// keybinds.json, or the defaults when it is missing or unreadable, repaired in memory. Nothing is written.
Keybinds load_keybinds(const paths::AppPaths& paths);

}  // namespace tolvo::config

namespace tolvo::json {

template <>
struct EnumNames<config::KeybindPlatform> {
  static constexpr std::array<std::string_view, 3> names{"any", "windows", "macos"};
};
template <>
struct EnumNames<config::GlobalAction> {
  static constexpr std::array<std::string_view, 3> names{"closeOverlay", "copyUsername", "copyRawText"};
};

template <>
struct Record<config::CaptureKeybind> {
  using R = config::CaptureKeybind;
  static constexpr std::string_view name = "CaptureKeybind";
  static auto fields() {
    return std::make_tuple(required("id", &R::id), required("combo", &R::combo),
                           required("isPrimary", &R::is_primary), optional("name", &R::name),
                           with_default("platform", &R::platform, config::KeybindPlatform::any));
  }
};

template <>
struct Record<config::GlobalKeybind> {
  using R = config::GlobalKeybind;
  static constexpr std::string_view name = "GlobalKeybind";
  static auto fields() { return std::make_tuple(required("action", &R::action), required("combo", &R::combo)); }
};

// Global keybinds are read leniently: an entry that does not decode (an action this version does not
// know, a missing key) is dropped and the others stay, so one bad entry does not cost the user every
// other shortcut. The start-up repair puts back a default for any action left without a keybind.
template <>
struct Codec<std::vector<config::GlobalKeybind>> {
  static Decoded<std::vector<config::GlobalKeybind>> decode(const Value& v) {
    if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
    std::vector<config::GlobalKeybind> kept;
    for (const auto& item : v) {
      if (auto keybind = Codec<config::GlobalKeybind>::decode(item)) kept.push_back(std::move(*keybind));
    }
    return kept;
  }
  static void encode(Writer& w, const std::vector<config::GlobalKeybind>& v) {
    ListCodec<std::vector<config::GlobalKeybind>>::encode(w, v);
  }
};

template <>
struct Record<config::Keybinds> {
  using R = config::Keybinds;
  static constexpr std::string_view name = "Keybinds";
  static auto fields() { return std::make_tuple(required("capture", &R::capture), required("global", &R::global)); }
};

template <>
struct Record<config::KeybindChange> {
  using R = config::KeybindChange;
  static constexpr std::string_view name = "KeybindChange";
  static auto fields() {
    return std::make_tuple(required("keybinds", &R::keybinds), required("conflict", &R::conflict));
  }
};

}  // namespace tolvo::json
