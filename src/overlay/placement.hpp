// Placement arithmetic of the overlay window (anchor_position is declared with the panel).
#pragma once

#include <cstdint>
#include <optional>

#include "src/overlay/overlay_panel.hpp"
#include "src/overlay/overlay_window.hpp"

namespace tolvo::overlay {

// Nearest integer, halves away from zero, clamped to the signed 32-bit range; NaN gives 0.
std::int32_t pixel_coordinate(double value);

struct CardLayout {
  double height = 0;  // the card's height, logical points, finite
  bool left = false;
  bool right = false;
};

// The window before a resize: where the program put it (or the user moved it) and the size it was given.
struct WindowFrame {
  double scale = 1;
  PhysicalPoint position;
  PhysicalSize outer;
  std::optional<MonitorRect> monitor;
};

struct LogicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

struct ResizePlan {
  double width = 0;  // logical points
  double height = 0;
  // Where the window's top-left goes in logical points; none when it moves by half a point or less.
  std::optional<LogicalPoint> position;
};

ResizePlan plan_resize(const CardLayout& request, const WindowFrame& frame, bool left_was_open,
                       config::OverlayPosition anchor);

}  // namespace tolvo::overlay
