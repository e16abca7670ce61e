// Where the tray panel goes: under the tray icon (or above it, for a bar at the bottom), inside the work
// area of the monitor that holds the icon. Everything here is in logical points unless a name says pixels.
#pragma once

#include <optional>

namespace tolvo::tray {

inline constexpr double panel_width = 220;
inline constexpr double panel_half_width = 110;
inline constexpr double edge_margin = 8;
inline constexpr double icon_gap = 2;
inline constexpr double min_panel_height = 80;
inline constexpr double max_panel_height = 560;
inline constexpr double default_panel_height = 104;

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const LogicalRect&) const = default;
};

struct LogicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

// A monitor as the placement needs it: its work area in physical pixels and its scale factor.
struct MonitorArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

// The icon's rectangle as the tray reports it, in physical pixels or already in logical points.
struct IconRect {
  enum class Units { physical, logical };
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  Units units = Units::physical;
};

// A scale factor that is missing, zero, negative or not finite reads as 1.
double usable_scale(std::optional<double> scale);

LogicalRect icon_rect_in_points(const IconRect& rect, double scale);

// The point the monitor is looked up by: the icon's horizontal centre on its top edge.
LogicalPoint icon_probe_point(const LogicalRect& icon);

// The panel's top-left corner for a panel `height` points tall. On a work area too small for the panel
// and its margins, the left and top edges win: the panel starts on screen and may run past the far edge.
LogicalPoint panel_position(const LogicalRect& icon, double height, const MonitorArea& monitor);

// A content height the page reports, kept within the panel's bounds. `height` must be finite.
double clamp_panel_height(double height);

}  // namespace tolvo::tray
