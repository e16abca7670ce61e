/*
 * Checks the image building blocks on inputs small enough to work out by hand: resizing, cropping,
 * dropping alpha, tracing outer borders, convex hulls and smallest enclosing rectangles. Masks are
 * drawn as rows of text and turned into cells by mask_of. The rectangle tests mostly take their
 * input from convex_hull, as the two are used together, while the degenerate ones pass tiny hulls
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/image/contours.hpp"
#include "platform/image/geometry.hpp"
#include "platform/image/image.hpp"
#include "platform/image/resize.hpp"

namespace tolvo::image {
namespace {

// Each channel depends on the position in its own way, so swapped axes or channels show up in a
// comparison. The values wrap past 255 from x = 26 or y = 13; the tests stay below that.
RgbImage gradient(std::uint32_t w, std::uint32_t h) {
  RgbImage img(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 10);
      p[1] = static_cast<std::uint8_t>(y * 20);
      p[2] = static_cast<std::uint8_t>((x + y) * 5);
    }
  return img;
}

// The zeros at 1 and 2 mean that a sample falling exactly on a pixel takes nothing from its
// neighbours. Halfway between two pixels the four weights are 0.5625 twice and -0.0625 twice,
// which sum to 1.
TEST(CatmullRom, KernelValues) {
  EXPECT_FLOAT_EQ(catmull_rom_weight(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(catmull_rom_weight(0.5f), 0.5625f);
  EXPECT_FLOAT_EQ(catmull_rom_weight(-1.5f), -0.0625f);
  EXPECT_FLOAT_EQ(catmull_rom_weight(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(catmull_rom_weight(2.0f), 0.0f);
}

TEST(CatmullRom, SameSizeIsTheIdentity) {
  const RgbImage img = gradient(7, 5);
  EXPECT_EQ(resize_catmull_rom(img, 7, 5), img);
}

// Holds only if the weights used for each output pixel sum to one, also near the edges, where the
// kernel reaches outside the image. Red is 200, green and blue 40, so mixed channels would show
// too.
TEST(CatmullRom, FlatImagesStayFlatWhenEnlargedOrShrunk) {
  RgbImage flat(10, 6);
  for (std::size_t i = 0; i < flat.bytes.size(); ++i) flat.bytes[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 200 : 40);
  for (auto [w, h] : {std::pair{32u, 19u}, std::pair{3u, 2u}, std::pair{1u, 1u}}) {
    const RgbImage out = resize_catmull_rom(flat, w, h);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    for (std::size_t i = 0; i < out.bytes.size(); ++i) ASSERT_EQ(out.bytes[i], i % 3 == 0 ? 200 : 40);
  }
}

TEST(CatmullRom, ShrinkingAveragesOverTheWidenedKernel) {
  // Alternating black and white columns shrunk to a quarter: a plain filter of radius 2 would alias, the
  // widened one gives middle grey.
  RgbImage stripes(64, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) std::fill_n(stripes.pixel(x, y), 3, x % 2 ? 255 : 0);
  const RgbImage out = resize_catmull_rom(stripes, 16, 4);
  // At a quarter of the size the radius of 2 becomes 8 source columns. Output column 2 is centred
  // on 10 and reaches from 2 to 18, inside the image; columns 0, 1, 14 and 15 reach past an edge
  // and are left out.
  for (std::uint32_t x = 2; x < 14; ++x) EXPECT_NEAR(out.pixel(x, 1)[0], 128, 3) << x;
}

TEST(CatmullRom, EnlargingKeepsAStepSharpAndOvershootsWithinBytes) {
  RgbImage step(4, 1);
  for (std::uint32_t x = 0; x < 4; ++x) std::fill_n(step.pixel(x, 0), 3, x < 2 ? 0 : 255);
  // Each source column becomes four, so the step falls between output columns 7 and 8, which must
  // end up on either side of middle grey.
  const RgbImage out = resize_catmull_rom(step, 16, 1);
  EXPECT_EQ(out.pixel(0, 0)[0], 0);
  EXPECT_EQ(out.pixel(15, 0)[0], 255);
  EXPECT_GT(out.pixel(8, 0)[0], 128);
  EXPECT_LT(out.pixel(7, 0)[0], 128);
}

// The right and bottom bounds are exclusive: columns 2 to 4 and rows 1 to 2 give 3 by 2 pixels,
// and the last one comes from (4, 2).
TEST(Crop, CopiesTheRectangle) {
  const RgbImage img = gradient(6, 4);
  const RgbImage part = crop(img, 2, 1, 5, 3);
  ASSERT_EQ(part.width, 3u);
  ASSERT_EQ(part.height, 2u);
  EXPECT_EQ(part.pixel(0, 0)[0], img.pixel(2, 1)[0]);
  EXPECT_EQ(part.pixel(2, 1)[2], img.pixel(4, 2)[2]);
}

TEST(RgbaToRgb, DropsAlpha) {
  RgbaImage rgba(2, 1);
  rgba.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  const RgbImage rgb = rgba_to_rgb(rgba);
  EXPECT_EQ(rgb.bytes, (std::vector<std::uint8_t>{1, 2, 3, 5, 6, 7}));
}

// Rows of '#' (foreground) and '.' (background).
BinaryMask mask_of(const std::vector<std::string>& rows) {
  // The width is taken from the first row, so there must be at least one row and all rows must be
  // equally long.
  BinaryMask mask{static_cast<std::uint32_t>(rows[0].size()), static_cast<std::uint32_t>(rows.size()), {}};
  for (const auto& row : rows)
    for (char c : row) mask.cells.push_back(c == '#' ? 1 : 0);
  return mask;
}

TEST(OuterContours, ALonePixelGivesOnePoint) {
  const auto contours = find_outer_contours(mask_of({"...", ".#.", "..."}));
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0], (Contour{{1, 1}}));
}

TEST(OuterContours, FollowsTheBorderOfARegionTouchingTheEdges) {
  const auto contours = find_outer_contours(mask_of({"###", "###", "###"}));
  ASSERT_EQ(contours.size(), 1u);
  // Every border pixel once, the interior pixel never, following around from the top-left corner.
  EXPECT_EQ(contours[0], (Contour{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}));
}

TEST(OuterContours, DiagonalNeighboursAreConnected) {
  const auto contours = find_outer_contours(mask_of({"#..", ".#.", "..#"}));
  ASSERT_EQ(contours.size(), 1u);
  // Where a region is one pixel thick the border runs back over itself, so the middle pixel
  // appears twice.
  EXPECT_EQ(contours[0], (Contour{{0, 0}, {1, 1}, {2, 2}, {1, 1}}));
}

TEST(OuterContours, HolesAndRegionsInsideHolesGiveNoContour) {
  const auto contours = find_outer_contours(mask_of({
      "#######..",
      "#.....#..",
      "#.###.#.#",
      "#.#.#.#..",
      "#.###.#..",
      "#.....#..",
      "#######..",
  }));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[0].front(), (PixelPoint{0, 0}));
  // The border of the 7 by 7 ring has 4 × 6 = 24 pixels. The smaller ring inside its hole adds no
  // contour; the lone pixel to the right lies outside and does.
  EXPECT_EQ(contours[0].size(), 24u);
  EXPECT_EQ(contours[1], (Contour{{8, 2}}));
}

TEST(OuterContours, ComeInRasterOrderOfTheirFirstPixel) {
  const auto contours = find_outer_contours(mask_of({
      "....##",
      "#...##",
      "#.....",
      "...#..",
  }));
  // Rows count before columns: the region starting at (4, 0) comes before the one at (0, 1),
  // though it lies further right.
  ASSERT_EQ(contours.size(), 3u);
  EXPECT_EQ(contours[0].front(), (PixelPoint{4, 0}));
  EXPECT_EQ(contours[1].front(), (PixelPoint{0, 1}));
  EXPECT_EQ(contours[2].front(), (PixelPoint{3, 3}));
}

TEST(OuterContours, EmptyMaskGivesNone) {
  EXPECT_TRUE(find_outer_contours(mask_of({"....", "...."})).empty());
  EXPECT_TRUE(find_outer_contours(BinaryMask{}).empty());
}

TEST(ConvexHull, DropsInteriorRepeatedAndCollinearPoints) {
  const auto hull = convex_hull({{0, 0}, {2, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}, {0, 3}, {0, 1}});
  EXPECT_EQ(hull.size(), 4u);
  for (const PointF& corner : {PointF{0, 0}, PointF{4, 0}, PointF{4, 3}, PointF{0, 3}})
    EXPECT_NE(std::find(hull.begin(), hull.end(), corner), hull.end());
  // A hull can have fewer than three points: coinciding points leave one, and points on a line
  // leave the two ends.
  EXPECT_EQ(convex_hull({{1, 1}, {1, 1}}), (std::vector<PointF>{{1, 1}}));
  EXPECT_EQ(convex_hull({{0, 0}, {1, 1}, {2, 2}}), (std::vector<PointF>{{0, 0}, {2, 2}}));
}

TEST(MinAreaRect, AxisAlignedPointsKeepTheirBoundingRectangle) {
  const RotatedRect rect = min_area_rect(convex_hull({{1, 2}, {5, 2}, {5, 4}, {1, 4}}));
  EXPECT_FLOAT_EQ(rect.area, 8.0f);
}

TEST(MinAreaRect, ATiltedSquareGetsItsOwnSides) {
  // A diamond of side √8: its bounding rectangle has area 16, the tilted rectangle 8.
  const RotatedRect rect = min_area_rect(convex_hull({{2, 0}, {4, 2}, {2, 4}, {0, 2}}));
  EXPECT_NEAR(rect.area, 8.0f, 1e-4f);
  float min_x = 99, max_x = -99;
  // The diamond reaches from 0 to 4 in x, so the corners must do so too; this checks their
  // position, which the area alone does not.
  for (const PointF& c : rect.corners) {
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
  }
  EXPECT_NEAR(min_x, 0.0f, 1e-4f);
  EXPECT_NEAR(max_x, 4.0f, 1e-4f);
}

// An empty hull, a single point and a segment must give area zero instead of failing, as
// convex_hull can return the last two.
TEST(MinAreaRect, DegenerateHulls) {
  EXPECT_FLOAT_EQ(min_area_rect({}).area, 0.0f);
  EXPECT_FLOAT_EQ(min_area_rect({{3, 3}}).area, 0.0f);
  // A slanted segment: the bounding rectangle has area, the rectangle on the segment has none.
  EXPECT_FLOAT_EQ(min_area_rect({{0, 0}, {2, 2}}).area, 0.0f);
}

}  // namespace
}  // namespace tolvo::image
