// Decoding of TrueColor pixel rows (as the X server sends them) into RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"

namespace tolvo::x11 {

struct PixelLayout {
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
  unsigned bits_per_pixel = 0;  // 24 or 32
  bool most_significant_first = false;
};

// `rows` holds `height` rows of `stride` bytes each. Alpha is 255. An error for a layout this cannot
// decode (other pixel sizes, an empty mask, a stride too short for the width).
Result<image::RgbaImage, std::string> decode_pixels(const std::uint8_t* rows, std::size_t stride,
                                                   std::uint32_t width, std::uint32_t height,
                                                   const PixelLayout& layout);

}  // namespace tolvo::x11
