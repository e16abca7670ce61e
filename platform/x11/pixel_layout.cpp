/*
 * Converts rows of raw X pixels into 8-bit RGBA. `decode_pixels` first checks the layout, then
 * assembles each pixel from its bytes and extracts three channels by mask.
 */
#include "platform/x11/pixel_layout.hpp"

#include <bit>

namespace tolvo::x11 {
namespace {

// One colour channel: where its bits sit in a pixel and how to widen or narrow them to 8 bits.
struct Channel {
  std::uint32_t mask;
  int shift;
  int bits;

  std::uint8_t of(std::uint32_t pixel) const {
    std::uint32_t value = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits: 1023 of 10 bits becomes 255. Narrow ones are scaled
    // with rounding: 16 of 5 bits gives (4080 + 15) / 31 = 132.
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
  }
};

// Expects a non-zero mask, since 0 would give a shift by 32, and one whose bits are contiguous:
// 0x00ff0000 gives shift 16 and 8 bits.
Channel channel_of(std::uint32_t mask) {
  int shift = std::countr_zero(mask);
  return Channel{mask, shift, std::popcount(mask >> shift)};
}

// Starts with the most significant byte, whatever the host's byte order: 11 22 33 stored least
// significant first reads as 0x332211.
std::uint32_t read_pixel(const std::uint8_t* at, unsigned bytes, bool msb_first) {
  std::uint32_t pixel = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    unsigned byte_index = msb_first ? i : bytes - 1 - i;
    pixel = (pixel << 8) | at[byte_index];
  }
  return pixel;
}

}  // namespace

Result<image::RgbaImage, std::string> decode_pixels(const std::uint8_t* rows, std::size_t stride,
                                                   std::uint32_t width, std::uint32_t height,
                                                   const PixelLayout& layout) {
  if (layout.bits_per_pixel != 24 && layout.bits_per_pixel != 32) {
    return Err("cannot read pixels of " + std::to_string(layout.bits_per_pixel) + " bits");
  }
  if (layout.red_mask == 0 || layout.green_mask == 0 || layout.blue_mask == 0) {
    return Err(std::string("the screen's colour masks are incomplete"));
  }
  const unsigned bytes = layout.bits_per_pixel / 8;
  // The width is widened before multiplying so that the product cannot wrap at 32 bits. A longer
  // stride is fine; the padding is skipped.
  if (stride < static_cast<std::size_t>(width) * bytes) {
    return Err(std::string("the image rows are shorter than its width"));
  }
  const Channel red = channel_of(layout.red_mask);
  const Channel green = channel_of(layout.green_mask);
  const Channel blue = channel_of(layout.blue_mask);

  image::RgbaImage out(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* source = rows + y * stride;
    std::uint8_t* target = out.pixel(0, y);
    for (std::uint32_t x = 0; x < width; ++x, source += bytes, target += 4) {
      std::uint32_t pixel = read_pixel(source, bytes, layout.most_significant_first);
      target[0] = red.of(pixel);
      target[1] = green.of(pixel);
      target[2] = blue.of(pixel);
      target[3] = 255;
    }
  }
  return out;
}

}  // namespace tolvo::x11
