/*
 * Checks how raw image bytes become RGBA pixels of four bytes each, with alpha set to 255. A
 * layout gives the red, green and blue masks, the bits per pixel and whether the most significant
 * byte comes first. The tests feed small hand-made buffers through decode_pixels and cover byte
 * order, channel width, row padding and refused layouts.
 */
#include "platform/x11/pixel_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvo::x11 {
namespace {

struct LayoutCase {
  const char* name;
  PixelLayout layout;
  std::vector<std::uint8_t> bytes;  // one pixel that should read as RGB (0x12, 0x80, 0xfe)
};

TEST(DecodePixels, ReadsEachChannelByItsMask) {
  // In the first case the bytes form 0x001280fe, from which the masks cut 0x12, 0x80 and 0xfe. The
  // deep colour bytes form 0x048803f8, with channels 72, 512 and 1016; a quarter of each is 18,
  // 128 and 254. Rounding 1016 * 255 / 1023 would give 253 instead, so the case fixes the top
  // eight bits as the result.
  const std::vector<LayoutCase> cases = {
      {"32-bit BGRX, least significant byte first", {0xff0000, 0x00ff00, 0x0000ff, 32, false}, {0xfe, 0x80, 0x12, 0x00}},
      {"32-bit XRGB, most significant byte first", {0xff0000, 0x00ff00, 0x0000ff, 32, true}, {0x00, 0x12, 0x80, 0xfe}},
      {"32-bit with red in the low byte", {0x0000ff, 0x00ff00, 0xff0000, 32, false}, {0x12, 0x80, 0xfe, 0x00}},
      {"24-bit packed", {0xff0000, 0x00ff00, 0x0000ff, 24, false}, {0xfe, 0x80, 0x12}},
      // 10 bits per channel: 0x12 → 0x048, 0x80 → 0x200, 0xfe → 0x3f8.
      {"30-bit deep colour", {0x3ff00000, 0x000ffc00, 0x000003ff, 32, false}, {0xf8, 0x03, 0x88, 0x04}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The image is a single row, so the buffer's size is also its stride.
    auto decoded = decode_pixels(c.bytes.data(), c.bytes.size(), 1, 1, c.layout);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 1u);
    const std::uint8_t* pixel = decoded->pixel(0, 0);
    EXPECT_EQ(pixel[0], 0x12);
    EXPECT_EQ(pixel[1], 0x80);
    EXPECT_EQ(pixel[2], 0xfe);
    EXPECT_EQ(pixel[3], 0xff);
  }
}

TEST(DecodePixels, NarrowChannelsSpanTheFullRange) {
  // 5-6-5 masks inside 32-bit pixels: full channels must come out as 255, not 248 or 252.
  PixelLayout layout{0xf800, 0x07e0, 0x001f, 32, false};
  // The first pixel is 0x0000ffff, all three channels full; the second is black. Shifting alone
  // would turn 31 into 248 and 63 into 252.
  std::vector<std::uint8_t> bytes = {0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  auto decoded = decode_pixels(bytes.data(), bytes.size(), 2, 1, layout);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->bytes, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
}

TEST(DecodePixels, SkipsRowPadding) {
  // Two rows of one 24-bit pixel, each row padded to 8 bytes with junk.
  PixelLayout layout{0xff0000, 0x00ff00, 0x0000ff, 24, false};
  std::vector<std::uint8_t> bytes = {3, 2, 1, 9, 9, 9, 9, 9, 6, 5, 4, 9, 9, 9, 9, 9};
  // The stride of 8 puts the second pixel at byte 8, not 3. Bytes 3, 2, 1 form 0x010203 and so
  // read as 1, 2, 3.
  auto decoded = decode_pixels(bytes.data(), 8, 1, 2, layout);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->bytes, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(DecodePixels, RefusesLayoutsItCannotRead) {
  std::vector<std::uint8_t> bytes(16, 0);
  struct Refusal {
    const char* name;
    PixelLayout layout;
    std::size_t stride;
  };
  // At two pixels per row, the first two entries have room enough in 8 bytes, so only the layout
  // can cause the refusal. The last needs 2 * 4 = 8 bytes but has a stride of 4.
  const std::vector<Refusal> refusals = {
      {"16-bit pixels", {0xf800, 0x07e0, 0x001f, 16, false}, 8},
      {"a missing mask", {0xff0000, 0, 0x0000ff, 32, false}, 8},
      {"rows shorter than the width", {0xff0000, 0x00ff00, 0x0000ff, 32, false}, 4},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(decode_pixels(bytes.data(), r.stride, 2, 1, r.layout).ok());
  }
}

}  // namespace
}  // namespace tolvo::x11
