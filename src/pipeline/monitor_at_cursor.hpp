// The display under a point, as the overlay and the tray panel place themselves on it: its work area in
// physical pixels with the display's scale factor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/base/result.hpp"

namespace tolvo::pipeline {

// A monitor as the desktop shell describes it: the work area in the shell's logical pixels (global display
// points) and the scale factor from logical to physical pixels.
struct ShellMonitor {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale_factor = 1;
};

// The shell's monitor-from-point query. Implementations may block on the shell's main thread; an Err
// carries the shell's own text.
class MonitorQuery {
 public:
  virtual ~MonitorQuery() = default;
  // The monitor that holds the global point, or none when the point is off every screen.
  virtual Result<std::optional<ShellMonitor>, std::string> monitor_from_point(double x, double y) = 0;
};

// A work area in physical pixels, with the scale factor it was converted by.
struct MonitorArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1;

  bool operator==(const MonitorArea&) const = default;
};

struct NoMonitor {
  bool operator==(const NoMonitor&) const = default;
};

struct ShellFailure {
  std::string text;
  bool operator==(const ShellFailure&) const = default;
};

using MonitorAtCursor = std::variant<MonitorArea, NoMonitor, ShellFailure>;

// x and y are global display points.
MonitorAtCursor monitor_at_cursor(MonitorQuery& shell, double x, double y);

}  // namespace tolvo::pipeline
