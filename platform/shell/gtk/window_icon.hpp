// The application's default window icon, built into the program from icons/32x32.png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::shell {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel, no padding
};

// 32 x 32 pixels of 8-bit RGBA (4096 bytes).
Result<RgbaImage, std::string> default_window_icon();

// Any PNG (or other image GDK can read) as RGBA.
Result<RgbaImage, std::string> decode_image(const std::string& bytes);

}  // namespace tolvo::shell
