// The user's configuration of the native side and the pages, stored in settings.json. Every record that
// enters the program, from the file or from a page, is normalised before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.hpp"

namespace tolvo::config {

inline constexpr std::string_view settings_file = "settings.json";

enum class OverlayPosition : std::uint8_t { center, topCenter, bottomCenter, topLeft, topRight, bottomLeft, bottomRight };
enum class AutoShiftMode : std::uint8_t { off, ask, automatic };
enum class AlertKind : std::uint8_t { punishment, join };

struct CaptureSettings {
  std::uint32_t width = 300;
  std::uint32_t height = 100;
  std::optional<std::uint32_t> display_id;

  bool operator==(const CaptureSettings&) const = default;
};

struct CustomAlert {
  std::string id;
  AlertKind kind = AlertKind::punishment;
  std::string value;
  bool enabled = false;
  std::string guild_id;
  std::string server;

  bool operator==(const CustomAlert&) const = default;
};

struct BehaviourSettings {
  bool capture_enabled = true;
  bool verify_with_roblox = true;
  bool copy_on_detect = false;
  std::uint64_t dismiss_after_ms = 6000;
  bool close_to_tray = true;
  OverlayPosition overlay_position = OverlayPosition::topCenter;
  bool keep_history = true;
  AutoShiftMode auto_shift = AutoShiftMode::off;
  bool alert_sounds = true;
  bool desktop_notifications = true;
  bool rich_presence = true;
  bool hide_server = false;
  bool ding_punishments = true;
  bool ding_shifts = true;
  std::uint8_t ding_volume = 60;
  bool only_over_roblox = true;
  bool debug_log = false;
  std::vector<CustomAlert> alerts;

  bool operator==(const BehaviourSettings&) const = default;
};

struct Settings {
  CaptureSettings capture;
  BehaviourSettings behaviour;

  bool operator==(const Settings&) const = default;
};

// The record used when settings.json is missing or unusable.
Settings default_settings();

// Resets the capture region, bounds the volume and the auto-hide delay, and keeps at most 25 valid custom
// alerts with distinct ids, their texts trimmed and cut.
Settings normalise_settings(Settings settings);

std::string serialize_settings(const Settings& settings);         // compact, for replies
std::string serialize_settings_pretty(const Settings& settings);  // settings.json

}  // namespace tolvo::config

namespace tolvo::json {

template <>
struct EnumNames<config::OverlayPosition> {
  static constexpr std::array<std::string_view, 7> names{"center",     "topCenter",  "bottomCenter", "topLeft",
                                                         "topRight",   "bottomLeft", "bottomRight"};
};
template <>
struct EnumNames<config::AutoShiftMode> {
  static constexpr std::array<std::string_view, 3> names{"off", "ask", "automatic"};
};
template <>
struct EnumNames<config::AlertKind> {
  static constexpr std::array<std::string_view, 2> names{"punishment", "join"};
};

template <>
struct Record<config::CaptureSettings> {
  using R = config::CaptureSettings;
  static constexpr std::string_view name = "CaptureSettings";
  static auto fields() {
    return std::make_tuple(required("width", &R::width), required("height", &R::height),
                           optional("displayId", &R::display_id));
  }
};

template <>
struct Record<config::CustomAlert> {
  using R = config::CustomAlert;
  static constexpr std::string_view name = "CustomAlert";
  static auto fields() {
    return std::make_tuple(required("id", &R::id), required("kind", &R::kind), required("value", &R::value),
                           required("enabled", &R::enabled), optional("guildId", &R::guild_id),
                           optional("server", &R::server));
  }
};

// Two defaults bind: the built-in record (default_settings) and, below, the value a present record gets
// for a key it leaves out. For four switches they differ on purpose: a missing key reads as false.
template <>
struct Record<config::BehaviourSettings> {
  using R = config::BehaviourSettings;
  static constexpr std::string_view name = "BehaviourSettings";
  static auto fields() {
    return std::make_tuple(
        with_default("captureEnabled", &R::capture_enabled, true),
        required("verifyWithRoblox", &R::verify_with_roblox),
        required("copyOnDetect", &R::copy_on_detect),
        required("dismissAfterMs", &R::dismiss_after_ms),
        required("closeToTray", &R::close_to_tray),
        with_default("overlayPosition", &R::overlay_position, config::OverlayPosition::topCenter),
        with_default("keepHistory", &R::keep_history, true),
        with_default("autoShift", &R::auto_shift, config::AutoShiftMode::off),
        with_default("alertSounds", &R::alert_sounds, false),
        with_default("desktopNotifications", &R::desktop_notifications, false),
        with_default("richPresence", &R::rich_presence, false),
        with_default("hideServer", &R::hide_server, false),
        with_default("dingPunishments", &R::ding_punishments, true),
        with_default("dingShifts", &R::ding_shifts, true),
        with_default("dingVolume", &R::ding_volume, std::uint8_t{60}),
        with_default("onlyOverRoblox", &R::only_over_roblox, false),
        with_default("debugLog", &R::debug_log, false),
        optional("alerts", &R::alerts));
  }
};

template <>
struct Record<config::Settings> {
  using R = config::Settings;
  static constexpr std::string_view name = "Settings";
  static auto fields() {
    return std::make_tuple(required("capture", &R::capture), required("behaviour", &R::behaviour));
  }
};

}  // namespace tolvo::json
