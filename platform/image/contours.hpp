// Outer borders of the 8-connected foreground regions of a binary mask, by Suzuki–Abe border following.
#pragma once

#include <cstdint>
#include <vector>

namespace tolvo::image {

struct BinaryMask {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // One byte per cell, row after row; non-zero is foreground.
  std::vector<std::uint8_t> cells;
};

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

using Contour = std::vector<PixelPoint>;

// The mask is treated as surrounded by a background frame, so regions touching the edge are closed. Only
// outermost regions are traced: holes give no contour, nor does a region lying inside another's hole.
// Each contour lists its border pixels in following order (a lone pixel gives one point); contours come
// in raster order of their first pixel.
std::vector<Contour> find_outer_contours(const BinaryMask& mask);

}  // namespace tolvo::image
