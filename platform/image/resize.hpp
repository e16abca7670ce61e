// Resampling with the Catmull-Rom cubic: the cubic convolution kernel with B = 0 and C = 0.5, radius 2,
// applied to rows and then to columns. When an axis is shrunk, the kernel is widened by the reduction
// factor so every source pixel contributes.
#pragma once

#include <cstdint>

#include "platform/image/image.hpp"

namespace tolvo::image {

float catmull_rom_weight(float x);

// A target of zero width or height gives an empty image.
RgbImage resize_catmull_rom(const RgbImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace tolvo::image
