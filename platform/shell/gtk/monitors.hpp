// Displays as GDK sees them: geometry and work area in logical pixels, with each monitor's scale factor.
#pragma once

#include <optional>
#include <vector>

#include "platform/shell/gtk/geometry.hpp"

typedef struct _GdkMonitor GdkMonitor;

namespace tolvo::shell {

MonitorInfo describe_monitor(GdkMonitor* monitor);
std::vector<MonitorInfo> all_monitors();
// The monitor that holds a global point, or nothing when the point is off every screen.
std::optional<MonitorInfo> monitor_at_point(Point point);
std::optional<MonitorInfo> primary_monitor();
// The pointer's global position.
std::optional<Point> pointer_position();

}  // namespace tolvo::shell
