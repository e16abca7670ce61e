// The command `snapshot`: the probe's report written as the main window's status snapshot.
#pragma once

#include <string>

#include "platform/json/codec.hpp"
#include "src/system/probe.hpp"

namespace tolvo::commands {

// Compact JSON with the keys settings, keybinds, displays, recognizerReady, screenAccess, robloxRunning,
// presence, version, in that order.
std::string write_status_snapshot(const system::ProbeReport& report);

}  // namespace tolvo::commands

template <>
struct tolvo::json::Record<tolvo::system::ProbeReport> {
  using R = tolvo::system::ProbeReport;
  static constexpr std::string_view name = "StatusSnapshot";
  static auto fields() {
    return std::make_tuple(required("settings", &R::settings), required("keybinds", &R::keybinds),
                           required("displays", &R::displays), required("recognizerReady", &R::recognizer_ready),
                           required("screenAccess", &R::screen_access),
                           required("robloxRunning", &R::roblox_running), required("presence", &R::presence),
                           required("version", &R::version));
  }
};
