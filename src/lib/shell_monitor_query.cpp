/*
 * Finds the monitor that holds a point by asking the shell on the main thread, and returns its
 * work area and scale.
 */
#include "src/lib/shell_monitor_query.hpp"

#include <algorithm>
#include <cmath>

#include "platform/shell/gtk/monitors.hpp"

namespace tolvo {
namespace {

// The pixel that holds the coordinate, kept within int.
int pixel_holding(double coordinate) {
  // Floor rather than a cast, which would round towards zero: -0.5 belongs to pixel -1, not 0.
  // Clamping comes first because converting a double outside int's range is undefined.
  return static_cast<int>(std::clamp(std::floor(coordinate), -2147483648.0, 2147483647.0));
}

}  // namespace

Result<std::optional<pipeline::ShellMonitor>, std::string> ShellMonitorQuery::monitor_from_point(double x, double y) {
  // Clamping does not remove NaN, so it must stop here; the answer is no monitor, not an error.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::optional<pipeline::ShellMonitor>();
  return main_.call([x, y]() -> std::optional<pipeline::ShellMonitor> {
    auto monitor = shell::monitor_at_point({pixel_holding(x), pixel_holding(y)});
    if (!monitor) return std::nullopt;
    const auto& area = monitor->work_area;
    return pipeline::ShellMonitor{double(area.x), double(area.y), double(area.width), double(area.height),
                                  double(monitor->scale_factor)};
  });
}

}  // namespace tolvo
