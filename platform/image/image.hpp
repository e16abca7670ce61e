// Packed 8-bit images: rows top to bottom, no padding between rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvo::image {

template <std::uint32_t Channels>
struct PackedImage {
  static constexpr std::uint32_t channels = Channels;

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;

  PackedImage() = default;
  PackedImage(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * Channels, 0) {}

  std::size_t offset(std::uint32_t x, std::uint32_t y) const {
    return (static_cast<std::size_t>(y) * width + x) * Channels;
  }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const { return bytes.data() + offset(x, y); }
  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) { return bytes.data() + offset(x, y); }

  bool operator==(const PackedImage&) const = default;
};

using RgbImage = PackedImage<3>;
using RgbaImage = PackedImage<4>;

// Every pixel keeps its red, green and blue bytes; alpha is dropped.
RgbImage rgba_to_rgb(const RgbaImage& image);

// Columns x0 … x1 − 1 and rows y0 … y1 − 1; the caller keeps the rectangle inside the image.
RgbImage crop(const RgbImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

}  // namespace tolvo::image
