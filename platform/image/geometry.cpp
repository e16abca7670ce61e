/*
 * Reduces a set of points to its convex hull, then finds a tight, possibly tilted rectangle around
 * it. The hull step sorts the points and walks them twice, once in each direction, dropping points
 * that make no strict turn. The rectangle step tries each hull edge as a side and compares areas.
 * It needs the hull's convexity: all points then lie on one side of an edge, so a single signed
 * distance describes the depth.
 */
#include "platform/image/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace tolvo::image {
namespace {

// Positive for a clockwise turn as drawn, zero on a straight line: (0,0), (1,0), (1,1) gives 1·1 −
// 0·1 = 1.
float cross(const PointF& o, const PointF& a, const PointF& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Reads points[0], so the list must not be empty; min_area_rect returns earlier for that case.
RotatedRect bounding_rect(const std::vector<PointF>& points) {
  float min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (const PointF& p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  return {{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}}, (max_x - min_x) * (max_y - min_y)};
}

// The rectangle with one side on the line through a and b, enclosing the hull.
RotatedRect rect_on_edge(const std::vector<PointF>& hull, const PointF& a, const PointF& b, bool& usable) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float length = std::sqrt(ex * ex + ey * ey);
  // A one-point hull pairs the point with itself; stopping here avoids dividing by zero.
  usable = length > 0;
  if (!usable) return {};
  const float ux = ex / length, uy = ey / length;  // along the edge
  const float nx = -uy, ny = ux;                   // across it
  float lo = 0, hi = 0, far = 0;
  for (const PointF& p : hull) {
    const float along = (p.x - a.x) * ux + (p.y - a.y) * uy;
    const float across = (p.x - a.x) * nx + (p.y - a.y) * ny;
    lo = std::min(lo, along);
    hi = std::max(hi, along);
    // The sign is kept so that the lift below goes towards the hull.
    if (std::fabs(across) > std::fabs(far)) far = across;
  }
  const PointF start{a.x + ux * lo, a.y + uy * lo};
  const PointF end{a.x + ux * hi, a.y + uy * hi};
  const PointF lift{nx * far, ny * far};
  return {{{start, end, {end.x + lift.x, end.y + lift.y}, {start.x + lift.x, start.y + lift.y}}},
          (hi - lo) * std::fabs(far)};
}

}  // namespace

std::vector<PointF> convex_hull(std::vector<PointF> points) {
  std::sort(points.begin(), points.end(),
            [](const PointF& a, const PointF& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Sorting has put equal points next to each other, which unique relies on.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;

  // Andrew's monotone chain; with y downwards a negative cross product turns counter-clockwise as drawn.
  std::vector<PointF> hull(points.size() * 2);
  std::size_t k = 0;
  for (const PointF& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) >= 0) --k;
    hull[k++] = p;
  }
  // The return walk begins at the second-last point; lower = k + 1 keeps it from popping the first
  // chain's end.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) >= 0) --k;
    hull[k++] = points[i];
  }
  // The return walk ends by pushing the starting point again, so the last entry is dropped.
  hull.resize(k - 1);
  return hull;
}

RotatedRect min_area_rect(const std::vector<PointF>& hull) {
  if (hull.empty()) return {};
  RotatedRect kept = bounding_rect(hull);
  for (std::size_t i = 0; i < hull.size(); ++i) {
    bool usable = false;
    const RotatedRect offer = rect_on_edge(hull, hull[i], hull[(i + 1) % hull.size()], usable);
    if (usable && offer.area < kept.area) kept = offer;
  }
  return kept;
}

}  // namespace tolvo::image
