/*
 * Reads monitor and pointer state from GDK afresh on each call and copies it into plain values, so
 * a result does not follow later changes. The monitor lookups all convert through
 * describe_monitor(), and monitor_at_point() searches the list that all_monitors() builds. Without
 * a default display they answer an empty list or nothing.
 */
#include "platform/shell/gtk/monitors.hpp"

#include <gtk/gtk.h>

namespace tolvo::shell {
namespace {

Rect rect_of(const GdkRectangle& r) { return {r.x, r.y, r.width, r.height}; }

// The right and bottom edges are outside: with x 0 and width 1920, 1919 is in and 1920 belongs to
// a neighbour that starts there, so adjoining monitors never both claim a point.
bool contains(const Rect& r, Point p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height; }

}  // namespace

MonitorInfo describe_monitor(GdkMonitor* monitor) {
  GdkRectangle geometry, work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  return {rect_of(geometry), rect_of(work_area), gdk_monitor_get_scale_factor(monitor),
          gdk_monitor_is_primary(monitor) != FALSE};
}

std::vector<MonitorInfo> all_monitors() {
  std::vector<MonitorInfo> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    monitors.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

std::optional<MonitorInfo> monitor_at_point(Point point) {
  // gdk_display_get_monitor_at_point answers the nearest monitor for points off screen; we want none.
  for (const auto& monitor : all_monitors()) {
    if (contains(monitor.geometry, point)) return monitor;
  }
  return std::nullopt;
}

std::optional<MonitorInfo> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // A display need not have a monitor marked as primary; the first in the list stands in then.
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

std::optional<Point> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  Point point;
  gdk_device_get_position(pointer, nullptr, &point.x, &point.y);
  return point;
}

}  // namespace tolvo::shell
