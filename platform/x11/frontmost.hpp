// The front-most application as the window manager reports it (EWMH), with its visible windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/geometry.hpp"

namespace tolvo::x11 {

struct AppWindow {
  std::uint32_t window = 0;  // the X window id of the client window
  Rect frame;                // the client window's area in root-window pixels (decorations not included)
  std::string title;         // _NET_WM_NAME, else WM_NAME; may be empty

  bool operator==(const AppWindow&) const = default;
};

struct FrontmostApp {
  // _NET_WM_PID of the active window; none when the window does not say or belongs to another machine.
  std::optional<std::int32_t> pid;
  std::string process_name;  // /proc/<pid>/comm, empty when unknown
  std::string executable;    // /proc/<pid>/exe, empty when unknown or unreadable
  std::string wm_class;      // the class part of WM_CLASS ("Firefox"), may be empty
  std::string wm_instance;   // the instance part of WM_CLASS ("navigator"), may be empty
  // The application's viewable windows (same pid; just the active window when the pid is unknown), front
  // to back. Desktop and dock windows are left out.
  std::vector<AppWindow> windows;
};

// None when no window is active. An error when the window manager does not publish the active window.
Result<std::optional<FrontmostApp>, std::string> frontmost_app(Connection& connection);

}  // namespace tolvo::x11
