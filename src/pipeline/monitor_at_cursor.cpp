/*
 * Asks the shell for the monitor under a point and converts its work area to physical pixels,
 * keeping a failed query apart from a point off every screen.
 */
#include "src/pipeline/monitor_at_cursor.hpp"

#include <cmath>
#include <limits>

namespace tolvo::pipeline {
namespace {

// Saturates at the range of Int, so a negative width becomes 0 in the unsigned form.
template <class Int>
Int to_pixels(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

}  // namespace

MonitorAtCursor monitor_at_cursor(MonitorQuery& shell, double x, double y) {
  auto answer = shell.monitor_from_point(x, y);
  if (!answer) return ShellFailure{std::move(answer).error()};
  if (!*answer) return NoMonitor{};
  const ShellMonitor& m = **answer;
  // Floating point throughout, so a fractional scale is not truncated.
  const double scale = m.scale_factor > 0 && std::isfinite(m.scale_factor) ? m.scale_factor : 1.0;
  // A scale that was zero, negative or not finite is 1 by now. At scale 1.25 a width of 1537 gives
  // 1921.25, hence 1921.
  return MonitorArea{to_pixels<std::int32_t>(m.x * scale), to_pixels<std::int32_t>(m.y * scale),
                     to_pixels<std::uint32_t>(m.width * scale), to_pixels<std::uint32_t>(m.height * scale), scale};
}

}  // namespace tolvo::pipeline
