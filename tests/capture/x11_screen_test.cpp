// The X11 screen as a capture sees it; needs a display (run under xvfb-run).
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/lib/capture_bindings.hpp"

namespace tolvo {
namespace {

// Walks the calls in the order a capture uses them: preflight, list of ids, bounds of one display,
// then pixels by that id.
TEST(X11Screen, ListsTheDisplaysAndCapturesARegionOfOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  X11Screen screen;
  ASSERT_TRUE(screen.preflight());
  auto ids = screen.display_ids();
  ASSERT_TRUE(ids) << ids.error();
  ASSERT_FALSE(ids->empty());
  auto info = screen.display_info(ids->front());
  ASSERT_TRUE(info);
  ASSERT_GE(info->bounds.width, 300u);
  ASSERT_GE(info->bounds.height, 100u);

  auto image = screen.capture_region(ids->front(), 10, 20, 300, 100);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 300u);
  EXPECT_EQ(image->height, 100u);
  // Four bytes per pixel with no row padding, so 300 by 100 gives 120000 bytes.
  EXPECT_EQ(image->bytes.size(), 300u * 100u * 4u);

  // An id that is not connected must give a failure from both calls, not the pixels or bounds of
  // another display.
  EXPECT_FALSE(screen.capture_region(ids->front() + 12345, 0, 0, 10, 10));
  EXPECT_FALSE(screen.display_info(ids->front() + 12345));
}

// The region is asked for in unscaled units and the image comes back in pixels: 100 by 50 at scale
// 2 gives 200 by 100.
TEST(X11Screen, ScaleTwoCapturesTwiceThePixels) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  X11Screen screen(2);
  auto ids = screen.display_ids();
  ASSERT_TRUE(ids) << ids.error();
  auto info = screen.display_info(ids->front());
  ASSERT_TRUE(info);
  EXPECT_FLOAT_EQ(info->scale_factor, 2.0f);
  auto image = screen.capture_region(ids->front(), 0, 0, 100, 50);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 200u);
  EXPECT_EQ(image->height, 100u);
}

}  // namespace
}  // namespace tolvo
