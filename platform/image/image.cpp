/*
 * Converts and cuts packed images by copying bytes into a new image, leaving the source untouched.
 */
#include "platform/image/image.hpp"

#include <algorithm>
#include <cassert>

namespace tolvo::image {

RgbImage rgba_to_rgb(const RgbaImage& image) {
  RgbImage out(image.width, image.height);
  // Widened before multiplying, so the product is not cut to 32 bits.
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < count; ++i) std::copy_n(image.bytes.data() + i * 4, 3, out.bytes.data() + i * 3);
  return out;
}

RgbImage crop(const RgbImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  // Equal bounds are allowed and give an image without pixels.
  assert(x0 <= x1 && x1 <= image.width && y0 <= y1 && y1 <= image.height);
  RgbImage out(x1 - x0, y1 - y0);
  const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 3;
  // Pixels of a row are contiguous, so one copy moves the whole row.
  for (std::uint32_t y = y0; y < y1; ++y) std::copy_n(image.pixel(x0, y), row_bytes, out.pixel(0, y - y0));
  return out;
}

}  // namespace tolvo::image
