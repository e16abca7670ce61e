/*
 * Centres the panel below or above the tray icon, then pulls it inside the work area.
 * panel_position expects the icon already in points, as icon_rect_in_points gives it, and converts
 * the monitor itself.
 */
#include "src/tray/panel_placement.hpp"

#include <algorithm>
#include <cmath>

namespace tolvo::tray {

double usable_scale(std::optional<double> scale) {
  if (!scale || !std::isfinite(*scale) || *scale <= 0) return 1.0;
  return *scale;
}

LogicalRect icon_rect_in_points(const IconRect& rect, double scale) {
  if (rect.units == IconRect::Units::logical) return {rect.x, rect.y, rect.width, rect.height};
  const double s = usable_scale(scale);
  return {rect.x / s, rect.y / s, rect.width / s, rect.height / s};
}

LogicalPoint icon_probe_point(const LogicalRect& icon) { return {icon.x + icon.width * 0.5, icon.y}; }

LogicalPoint panel_position(const LogicalRect& icon, double height, const MonitorArea& monitor) {
  const double g = usable_scale(monitor.scale);
  const double left = monitor.x / g;
  const double top = monitor.y / g;
  const double right = left + monitor.width / g;
  const double bottom = top + monitor.height / g;

  const double centre_x = icon_probe_point(icon).x;
  double x = std::max(centre_x - panel_half_width, left + edge_margin);
  // With a work area from 0 to 1440 and an icon centred at 1400, x starts at 1290 and is pulled
  // back to 1212, so the panel ends at 1432.
  x = std::min(x, std::max(left, right - (panel_width + edge_margin)));

  const bool icon_in_upper_half = icon.y + icon.height * 0.5 - top < (bottom - top) * 0.5;
  double y = icon_in_upper_half ? icon.y + icon.height + icon_gap : icon.y - height - icon_gap;
  y = std::max(y, top + edge_margin);
  // Runs after the top clamp, so for a panel too tall for the area y ends at top itself, without
  // the margin.
  y = std::min(y, std::max(top, bottom - height - edge_margin));
  return {x, y};
}

double clamp_panel_height(double height) { return std::clamp(height, min_panel_height, max_panel_height); }

}  // namespace tolvo::tray
