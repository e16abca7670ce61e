/*
 * Reads and writes RGB images through libpng's simplified API, turning its failures into messages
 * that begin with the path.
 */
#include "platform/image/png.hpp"

#include <png.h>

#include <cstring>

namespace tolvo::image {

Result<RgbImage, std::string> read_png_rgb(const std::filesystem::path& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return Err(path.string() + ": " + png.message);
  // Set between the two read calls: the first fills in the file's own format, the second converts
  // to the one requested here.
  png.format = PNG_FORMAT_RGB;
  RgbImage image(png.width, png.height);
  // With no background colour given, transparent pixels blend with the buffer, which starts
  // zeroed, hence black. Stride 0 means tightly packed rows.
  if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    return Err(path.string() + ": " + message);
  }
  return image;
}

Result<void, std::string> write_png_rgb(const std::filesystem::path& path, const RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.bytes.data(), 0, nullptr))
    return Err(path.string() + ": " + png.message);
  return Ok{};
}

}  // namespace tolvo::image
