#include "platform/image/contours.hpp"

#include <cstdlib>

namespace tolvo::image {
namespace {

// Neighbour directions counter-clockwise as drawn (y grows downwards), starting east.
constexpr int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The padded label image: 0 background, 1 unvisited foreground, ±n visited by border n.
class Labels {
 public:
  explicit Labels(const BinaryMask& mask) : width_(mask.width + 2), cells_(width_ * (mask.height + 2), 0) {
    for (std::uint32_t y = 0; y < mask.height; ++y)
      for (std::uint32_t x = 0; x < mask.width; ++x)
        if (mask.cells[static_cast<std::size_t>(y) * mask.width + x] != 0) at(x + 1, y + 1) = 1;
  }
  int& at(std::int64_t x, std::int64_t y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }

 private:
  std::int64_t width_;
  std::vector<int> cells_;
};

int direction_of(int from_x, int from_y, int to_x, int to_y) {
  for (int d = 0; d < 8; ++d)
    if (from_x + dx[d] == to_x && from_y + dy[d] == to_y) return d;
  return 0;
}

// Follows one border starting at (x, y), coming from the background neighbour `from`; labels its pixels
// with `number` and returns them (padded coordinates) when `keep` is set.
Contour follow_border(Labels& labels, int x, int y, int from, int number, bool keep) {
  Contour points;
  // Clockwise from the background neighbour for the first foreground pixel.
  int first_dir = -1;
  for (int k = 0; k < 8; ++k) {
    const int d = (from - k + 8) % 8;
    if (labels.at(x + dx[d], y + dy[d]) != 0) {
      first_dir = d;
      break;
    }
  }
  if (keep) points.push_back({x - 1, y - 1});
  if (first_dir < 0) {
    labels.at(x, y) = -number;
    return points;
  }
  const int x1 = x + dx[first_dir], y1 = y + dy[first_dir];
  int px = x1, py = y1;  // the previous pixel
  int cx = x, cy = y;    // the current pixel
  while (true) {
    // Counter-clockwise from the pixel after the previous one.
    const int back = direction_of(cx, cy, px, py);
    bool east_was_background = false;
    int nx = cx, ny = cy;
    for (int k = 1; k <= 8; ++k) {
      const int d = (back + k) % 8;
      const int tx = cx + dx[d], ty = cy + dy[d];
      if (labels.at(tx, ty) != 0) {
        nx = tx;
        ny = ty;
        break;
      }
      if (d == 0) east_was_background = true;
    }
    int& label = labels.at(cx, cy);
    if (east_was_background) label = -number;
    else if (label == 1) label = number;
    // Back at the start, coming from the neighbour found first: the border is closed.
    if (nx == x && ny == y && cx == x1 && cy == y1) break;
    px = cx;
    py = cy;
    cx = nx;
    cy = ny;
    if (keep) points.push_back({cx - 1, cy - 1});
  }
  return points;
}

}  // namespace

std::vector<Contour> find_outer_contours(const BinaryMask& mask) {
  std::vector<Contour> contours;
  if (mask.width == 0 || mask.height == 0) return contours;
  Labels labels(mask);

  // Border 1 is the frame, a hole border. parent[n] and is_outer[n] describe border n.
  std::vector<int> parent{0, 0};
  std::vector<bool> is_outer{false, false};
  int number = 1;

  const int width = static_cast<int>(mask.width), height = static_cast<int>(mask.height);
  for (int y = 1; y <= height; ++y) {
    int last = 1;  // the number of the last border met on this row
    for (int x = 1; x <= width; ++x) {
      const int value = labels.at(x, y);
      if (value == 0) continue;
      bool outer = false;
      int from = 0;
      if (value == 1 && labels.at(x - 1, y) == 0) {
        outer = true;
        from = 4;  // west
      } else if (value >= 1 && labels.at(x + 1, y) == 0) {
        from = 0;  // east
        if (value > 1) last = value;
      } else {
        if (value != 1) last = std::abs(value);
        continue;
      }
      ++number;
      // A new outer border sits in the region around the last border's; a new hole border in it.
      const int around = (outer == is_outer[last]) ? parent[last] : last;
      parent.push_back(around);
      is_outer.push_back(outer);
      const bool keep = outer && around == 1;
      Contour traced = follow_border(labels, x, y, from, number, keep);
      if (keep) contours.push_back(std::move(traced));
      const int after = labels.at(x, y);
      if (after != 1) last = std::abs(after);
    }
  }
  return contours;
}

}  // namespace tolvo::image
