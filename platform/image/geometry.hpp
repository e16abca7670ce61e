// Plane geometry in single precision for text boxes: convex hull and minimum-area enclosing rectangle.
#pragma once

#include <array>
#include <vector>

namespace tolvo::image {

struct PointF {
  float x = 0;
  float y = 0;
  bool operator==(const PointF&) const = default;
};

// Counter-clockwise as drawn, without repeated or collinear points; one point for a single point, two for
// points on one line.
std::vector<PointF> convex_hull(std::vector<PointF> points);

struct RotatedRect {
  std::array<PointF, 4> corners;
  float area = 0;
};

// Starts with the axis-aligned bounding rectangle; each hull edge (the closing one included) offers the
// rectangle with one side on that edge, and a later offer wins only with a strictly smaller area.
// An empty hull gives an all-zero rectangle.
RotatedRect min_area_rect(const std::vector<PointF>& hull);

}  // namespace tolvo::image
