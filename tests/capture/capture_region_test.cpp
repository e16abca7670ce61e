/*
 * Pins down where a capture area lands around the pointer and which display is picked for it.
 * capture_rect works in coordinates local to one display and global_region adds that display's
 * origin, so the placement table compares desktop positions while the overflow test compares local
 * ones. Origins may be negative or close to the int32 limits, and the results must hold there too.
 */
#include "src/capture/capture_region.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tolvo::capture {
namespace {

system::DisplayInfo display(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return {id, {x, y, w, h}, 1.0f, id == 1};
}

struct RectCase {
  const char* name;
  system::DisplayInfo on;
  std::uint32_t width;
  std::uint32_t height;
  std::int32_t px;
  std::int32_t py;
  ocr::ScreenRect expected;
};

TEST(CaptureRect, CentresOnThePointerAndStaysInsideTheDisplay) {
  const auto laptop = display(1, 0, 0, 1440, 900);
  // On the left-hand display, pointer x -1000 is 920 from the left edge; less half of 300 that is
  // 770, and adding the origin -1920 gives -1150. Near an edge the rectangle slides inward at full
  // size: pointer x 1435 gives 1440 - 300 = 1140. It shrinks only where the display is narrower
  // than the request.
  const RectCase cases[] = {
      {"top-left corner", laptop, 300, 100, 5, 5, {0, 0, 300, 100}},
      {"bottom-right corner", laptop, 300, 100, 1435, 895, {1140, 800, 300, 100}},
      {"middle", laptop, 300, 100, 700, 400, {550, 350, 300, 100}},
      {"narrower display", display(2, 0, 0, 200, 900), 300, 100, 150, 400, {0, 350, 200, 100}},
      {"secondary display on the left", display(2, -1920, 0, 1920, 1080), 300, 100, -1000, 500, {-1150, 450, 300, 100}},
      {"secondary display's left edge", display(2, -1920, 0, 1920, 1080), 300, 100, -1919, 0, {-1920, 0, 300, 100}},
      {"odd size rounds the half down", laptop, 301, 101, 700, 400, {550, 350, 301, 101}},
      {"display below the main one", display(3, 0, 900, 1440, 900), 300, 100, 10, 1795, {0, 1700, 300, 100}},
  };
  for (const auto& c : cases) {
    const auto rect = capture_rect(c.on, c.width, c.height, c.px, c.py);
    EXPECT_EQ(global_region(c.on, rect), c.expected) << c.name;
  }
}

TEST(CaptureRect, ZeroSizeAndExtremePointersDoNotOverflow) {
  const auto laptop = display(1, 0, 0, 1440, 900);
  EXPECT_EQ(capture_rect(laptop, 0, 100, 5, 5).width, 0u);
  EXPECT_EQ(capture_rect(laptop, 300, 0, 5, 5).height, 0u);

  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(capture_rect(laptop, 300, 100, lo, hi), (DisplayRect{0, 800, 300, 100}));
  // The pointer is 1000 past this origin on both axes, so the unclamped corner is 850, 950 and the
  // clamp brings it to 700, 900.
  const auto far = display(4, hi - 1000, hi - 1000, 1000, 1000);
  EXPECT_EQ(capture_rect(far, 300, 100, hi, hi), (DisplayRect{700, 900, 300, 100}));
}

// An id missing from the list is no error: 9 falls back to the display under the pointer. Right
// and bottom edges are exclusive, so x 1440 is outside a display 1440 wide.
TEST(ChooseDisplay, ConfiguredIdFirstThenTheDisplayUnderThePointer) {
  const std::vector<system::DisplayInfo> displays = {display(1, 0, 0, 1440, 900), display(2, -1920, 0, 1920, 1080)};
  struct Case {
    const char* name;
    std::optional<std::uint32_t> configured;
    std::int32_t px;
    std::int32_t py;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"pointer on the main display", std::nullopt, 700, 400, 1},
      {"pointer on the secondary display", std::nullopt, -5, 400, 2},
      {"configured display wins over the pointer", 2u, 700, 400, 2},
      {"configured display not connected", 9u, 700, 400, 1},
      {"right edge is outside", std::nullopt, 1440, 400, std::nullopt},
      {"bottom edge is outside", std::nullopt, 10, 900, std::nullopt},
      {"below every display", std::nullopt, 10, 5000, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_display(displays, c.configured, c.px, c.py);
    ASSERT_EQ(chosen.has_value(), c.expected.has_value()) << c.name;
    if (chosen) {
      EXPECT_EQ(chosen->id, *c.expected) << c.name;
    }
  }
}

// The right edge would be hi + 90. Wrapped to a negative number it would exclude every point; held
// at the limit it still admits hi - 1.
TEST(ChooseDisplay, BoundsReachingPastTheInt32RangeSaturate) {
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  const auto edge = display(1, hi - 10, 0, 100, 100);
  EXPECT_TRUE(display_contains(edge, hi - 1, 5));
  EXPECT_FALSE(display_contains(edge, hi - 11, 5));
}

}  // namespace
}  // namespace tolvo::capture
