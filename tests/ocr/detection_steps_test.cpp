#include <gtest/gtest.h>

#include <vector>

#include "src/ocr/paddle/detection.hpp"

namespace tolvo::ocr::paddle {
namespace {

// A map of `width` by `height` cells at `background`, with a rectangle of cells at `value`.
struct MapFixture {
  std::uint32_t width, height;
  std::vector<float> values;
  MapFixture(std::uint32_t w, std::uint32_t h, float background = 0.0f) : width(w), height(h), values(w * h, background) {}
  MapFixture& fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float value) {
    for (std::uint32_t y = y0; y < y1; ++y)
      for (std::uint32_t x = x0; x < x1; ++x) values[y * width + x] = value;
    return *this;
  }
  ProbabilityMap map() const { return {width, height, values}; }
  std::vector<TextBox> boxes(float scale, std::uint32_t capture_w, std::uint32_t capture_h) const {
    const DetectionParams params;
    const auto contours = image::find_outer_contours(binarize_map(map(), params.binary_threshold));
    return extract_text_boxes(contours, map(), scale, capture_w, capture_h, params);
  }
};

TEST(BinarizeMap, StrictlyAboveTheThreshold) {
  MapFixture f(3, 1);
  f.values = {0.3f, 0.30001f, 0.9f};
  EXPECT_EQ(binarize_map(f.map(), 0.3f).cells, (std::vector<std::uint8_t>{0, 1, 1}));
}

TEST(ExtractTextBoxes, AMapAtOrBelowTheThresholdGivesNoBoxes) {
  EXPECT_TRUE(MapFixture(64, 32, 0.3f).boxes(1.0f, 64, 32).empty());
}

TEST(ExtractTextBoxes, ALonePixelIsRejected) {
  EXPECT_TRUE(MapFixture(64, 32).fill(10, 10, 11, 11, 1.0f).boxes(1.0f, 64, 32).empty());
}

TEST(ExtractTextBoxes, GrowsTheBoxAndScalesItBack) {
  // Border pixels 10 … 29 by 10 … 19: the rectangle is 19 by 9, grown by 19·9·1.8 ÷ 56 = 5.496.
  const auto boxes = MapFixture(64, 32).fill(10, 10, 30, 20, 0.9f).boxes(1.0f, 64, 32);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (TextBox{5, 5, 29, 19}));
  // The same map from a capture enlarged twice: every side halves.
  EXPECT_EQ(MapFixture(64, 32).fill(10, 10, 30, 20, 0.9f).boxes(2.0f, 32, 16)[0], (TextBox{2, 2, 15, 10}));
}

TEST(ContourToBox, AMeanOfExactlyTheThresholdIsKept) {
  // The rectangle 10 … 19 by 10 … 14 is scored over columns 10 … 18 and rows 10 … 13: 36 cells, half of
  // them at 1.0 and half at 0.0.
  MapFixture f(64, 32);
  f.fill(10, 12, 20, 15, 1.0f);
  const image::Contour contour{{10, 10}, {10, 14}, {19, 14}, {19, 10}};
  const DetectionParams params;
  EXPECT_TRUE(contour_to_box(contour, f.map(), 1.0f, 64, 32, params).has_value());
  f.values[13 * 64 + 10] = 0.99f;  // the mean drops just below 0.5
  EXPECT_FALSE(contour_to_box(contour, f.map(), 1.0f, 64, 32, params).has_value());
}

TEST(ContourToBox, CutAtTheCaptureEdgesAndStartingNoFurtherLeftThanZero) {
  // A region along the right edge and one at the left edge, both in an unscaled capture.
  const auto boxes = MapFixture(64, 32).fill(50, 10, 64, 20, 0.9f).fill(0, 22, 12, 30, 0.9f).boxes(1.0f, 64, 32);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].x + boxes[0].width, 64u);
  EXPECT_EQ(boxes[1].x, 0u);
  EXPECT_EQ(boxes[1].y + boxes[1].height, 32u);
}

TEST(ContourToBox, ABoxThatEndsUpTwoPixelsWideIsDropped) {
  // A 7 by 7 rectangle grown by 3.15 spans 16.85 … 30.15 map pixels: 2 capture pixels when the capture was
  // enlarged 6 times, 4 when it was enlarged 4 times.
  const image::Contour contour{{20, 20}, {20, 27}, {27, 27}, {27, 20}};
  const auto f = MapFixture(64, 32).fill(20, 20, 28, 28, 1.0f);
  const DetectionParams params;
  EXPECT_FALSE(contour_to_box(contour, f.map(), 6.0f, 11, 6, params).has_value());
  EXPECT_EQ(contour_to_box(contour, f.map(), 4.0f, 16, 8, params), (TextBox{4, 4, 4, 4}));
}

}  // namespace
}  // namespace tolvo::ocr::paddle
