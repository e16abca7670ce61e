/*
 * Computes where the overlay goes and how large it is, without touching the window. Anchoring
 * works in physical pixels and multiplies the point margins by the scale, while resizing divides
 * the frame by the scale and works in points.
 */
#include "src/overlay/placement.hpp"

#include <cmath>
#include <limits>

namespace tolvo::overlay {
namespace {

// Margins of the anchors, in points.
constexpr double side_margin = 24;
constexpr double top_overhang = 8;
constexpr double min_card_height = 64;
constexpr double max_card_height = 640;
// The card's shadow and rounding below it.
constexpr double frame_allowance = 16;
constexpr double right_panel_width = 370;
// Equals overlay_width plus left_panel_width (416 + 370), so opening the left part leaves the
// card's own width unchanged.
constexpr double wide_width = 786;
constexpr double move_threshold = 0.5;

bool is_bottom(config::OverlayPosition anchor) {
  using enum config::OverlayPosition;
  return anchor == bottomCenter || anchor == bottomLeft || anchor == bottomRight;
}

// Limits that are NaN leave the value alone.
double clamp_between(double value, double low, double high) { return std::fmax(std::fmin(value, high), low); }

}  // namespace

PhysicalPoint anchor_position(config::OverlayPosition anchor, const WorkArea& area, double width, double height) {
  const double s = area.scale;
  const double centre = area.x + (area.width - width) * 0.5;
  const double left = area.x + side_margin * s;
  // In an area 1920 pixels wide starting at 0, at scale 1, a 416 pixel window lands at 1920 - 416
  // - 24 = 1480.
  const double right = area.x + area.width - width - side_margin * s;
  const double top = area.y - top_overhang * s;
  const double bottom = area.y + area.height - height - side_margin * s;
  const double middle = area.y + (area.height - height) * 0.5;
  using enum config::OverlayPosition;
  switch (anchor) {
    case center: return {centre, middle};
    case topCenter: return {centre, top};
    case bottomCenter: return {centre, bottom};
    case topLeft: return {left, top};
    case topRight: return {right, top};
    case bottomLeft: return {left, bottom};
    case bottomRight: return {right, bottom};
  }
  return {centre, top};
}

std::int32_t pixel_coordinate(double value) {
  // NaN fails every comparison below and would reach the cast. Converting NaN or an out-of-range
  // double to an integer is undefined, hence the checks first.
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

ResizePlan plan_resize(const CardLayout& request, const WindowFrame& frame, bool left_was_open,
                       config::OverlayPosition anchor) {
  const double s = frame.scale;
  const double old_shift = left_was_open ? left_panel_width : 0;
  const double new_shift = request.left ? left_panel_width : 0;
  ResizePlan plan;
  plan.width = (request.left ? wide_width : overlay_width) + (request.right ? right_panel_width : 0);
  // A requested height of 30 gives 64 + 16 = 80, and 900 gives 640 + 16 = 656.
  plan.height = std::min(max_card_height, std::max(min_card_height, request.height)) + frame_allowance;

  const double here_x = frame.position.x / s;
  const double here_y = frame.position.y / s;
  // Keeps the card still while the window grows to its left: at x 1000, opening the left part
  // moves the window to 630, and closing it moves back to 1000.
  double x = here_x + old_shift - new_shift;
  double y = here_y;
  // A bottom anchor keeps the window's bottom edge where it was.
  if (is_bottom(anchor)) y = frame.outer.height / s + here_y - plan.height;
  if (frame.monitor) {
    const double mx = frame.monitor->x / s;
    const double my = frame.monitor->y / s;
    const double mw = frame.monitor->width / s;
    const double mh = frame.monitor->height / s;
    // The low limit is applied last, so a window larger than the monitor lines up with its left or
    // top edge.
    x = clamp_between(x, mx, mx + mw - plan.width);
    y = clamp_between(y, my - top_overhang, my + mh - plan.height);
  }
  // A shift of half a point or less leaves the position unset, and the caller then only resizes.
  if (std::abs(x - here_x) > move_threshold || std::abs(y - here_y) > move_threshold) plan.position = LogicalPoint{x, y};
  return plan;
}

}  // namespace tolvo::overlay
