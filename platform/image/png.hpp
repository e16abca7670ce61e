// PNG files for tools and tests (the application itself captures the screen and never reads PNG).
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"

namespace tolvo::image {

// Any PNG colour type and depth, converted to 8-bit RGB (libpng composites transparency away).
Result<RgbImage, std::string> read_png_rgb(const std::filesystem::path& path);

Result<void, std::string> write_png_rgb(const std::filesystem::path& path, const RgbImage& image);

}  // namespace tolvo::image
