/*
 * Checks the arithmetic between a captured image and the numbers a network receives. The size
 * tests cover the enlargement and padding for detection and the input width for recognition, the
 * rounding test covers the conversion to integers, and the tensor tests cover plane order,
 * normalisation and padding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "src/ocr/paddle/rounding.hpp"
#include "src/ocr/paddle/tensor.hpp"

namespace tolvo::ocr::paddle {
namespace {

TEST(DetectionInput, ScaleAndPaddedSizes) {
  struct Case {
    ImageSize capture;
    float scale;
    ImageSize scaled;
    ImageSize padded;
  };
  // In the second case 960 ÷ 250 gives 3.84, and 90 × 3.84 = 345.6 rounds to 346, which is padded
  // to 11 × 32 = 352. The fourth would need 9.6 to reach 960 and is held at 4.
  const Case cases[] = {
      {{300, 100}, 3.2f, {960, 320}, {960, 320}},   // already a multiple of 32
      {{250, 90}, 3.84f, {960, 346}, {960, 352}},
      {{1200, 300}, 1.0f, {1200, 300}, {1216, 320}},  // never shrunk
      {{100, 40}, 4.0f, {400, 160}, {416, 160}},      // at most four times
      {{1, 1}, 4.0f, {4, 4}, {32, 32}},
  };
  const DetectionParams params;
  for (const Case& c : cases) {
    const float scale = detection_scale(c.capture, params);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.capture.width << "x" << c.capture.height;
    // Only an enlarged capture is resized; at a scale of 1 its own size goes on to the padding.
    const ImageSize scaled = scale > 1.0f ? scaled_size(c.capture, scale) : c.capture;
    EXPECT_EQ(scaled, c.scaled) << c.capture.width << "x" << c.capture.height;
    EXPECT_EQ(padded_size(scaled, params.stride), c.padded) << c.capture.width << "x" << c.capture.height;
  }
}

TEST(RecognitionInput, WidthKeepsTheAspectRatioWithinLimits) {
  const RecognitionParams params;
  EXPECT_EQ(recognition_input_width({44, 16}, params), 132u);  // 48 × 44 ÷ 16
  EXPECT_EQ(recognition_input_width({3, 30}, params), 16u);
  // The aspect ratio asks for 48 × 1000 ÷ 20 = 2400, which is cut to the maximum.
  EXPECT_EQ(recognition_input_width({1000, 20}, params), 960u);
  EXPECT_EQ(recognition_input_width({5, 16}, params), 16u);   // 15 raised to the minimum
  EXPECT_EQ(recognition_input_width({33, 32}, params), 50u);  // 49.5 rounds away from zero
}

TEST(RecognitionInput, TensorWidthIsTheCropsOwnUnlessPaddedToAFixedWidth) {
  RecognitionParams params;
  for (const std::uint32_t w : {16u, 65u, 132u, 960u}) EXPECT_EQ(recognition_tensor_width(w, params), w);
  params.pad_to_fixed_widths = true;
  struct Case {
    std::uint32_t input, tensor;
  };
  // The smallest fixed width that holds the input is taken: 64 still fits 64, while 65 moves up to
  // 128.
  const Case cases[] = {{16, 64}, {64, 64}, {65, 128}, {132, 192}, {321, 416}, {705, 960}, {960, 960}};
  for (const Case& c : cases) EXPECT_EQ(recognition_tensor_width(c.input, params), c.tensor) << c.input;
  // Every width the resize can produce fits a fixed width, so a few compiled networks serve all crops.
  for (std::uint32_t w = params.min_width; w <= params.max_width; ++w) {
    const std::uint32_t t = recognition_tensor_width(w, params);
    ASSERT_GE(t, w);
    ASSERT_NE(std::find(std::begin(recognition_tensor_widths), std::end(recognition_tensor_widths), t),
              std::end(recognition_tensor_widths));
  }
}

// A plain cast of NaN or of a value outside the integer's range is undefined behaviour, so these
// inputs need defined results.
TEST(Rounding, HalfAwayFromZeroSaturatingAndNanToZero) {
  EXPECT_EQ(round_saturating<std::int32_t>(2.5f), 3);
  EXPECT_EQ(round_saturating<std::int32_t>(-2.5f), -3);
  EXPECT_EQ(round_saturating<std::uint32_t>(-7.0f), 0u);
  EXPECT_EQ(round_saturating<std::int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(round_saturating<std::int32_t>(1e20f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_saturating<std::uint32_t>(std::numeric_limits<float>::infinity()),
            std::numeric_limits<std::uint32_t>::max());
}

TEST(ImageToTensor, NormalisesPlanesAndLeavesThePaddingAtZero) {
  image::RgbImage img(2, 1);
  img.bytes = {255, 0, 51, 0, 255, 102};
  const nn::Tensor t = image_to_tensor(img, {4, 2}, detection_normalisation, false);
  ASSERT_EQ(t.shape, (std::vector<std::int64_t>{1, 3, 2, 4}));
  ASSERT_EQ(t.data.size(), 24u);
  // Planes come one after another, each with 2 rows of 4 values: channel 2, row 0, column 1 is at
  // (2 × 2 + 0) × 4 + 1 = 17.
  const auto at = [&](int c, int y, int x) { return t.data[static_cast<std::size_t>((c * 2 + y) * 4 + x)]; };
  EXPECT_FLOAT_EQ(at(0, 0, 0), (1.0f - 0.485f) / 0.229f);
  EXPECT_FLOAT_EQ(at(1, 0, 0), (0.0f - 0.456f) / 0.224f);
  EXPECT_FLOAT_EQ(at(2, 0, 1), (0.4f - 0.406f) / 0.225f);
  // Padding is zero after normalisation, which is not the same as black: a black red channel would
  // be -0.485 ÷ 0.229, about -2.12.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(at(c, 0, 2), 0.0f);
    EXPECT_EQ(at(c, 0, 3), 0.0f);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(c, 1, x), 0.0f);
  }
}

TEST(ImageToTensor, SwapsRedAndBlueWhenAsked) {
  image::RgbImage img(1, 1);
  img.bytes = {255, 128, 0};
  const nn::Tensor t = image_to_tensor(img, {1, 1}, recognition_normalisation, true);
  // The first plane now holds blue: 0 becomes (0 - 0.5) ÷ 0.5 = -1, and red's 255 becomes 1 in the
  // last plane.
  EXPECT_FLOAT_EQ(t.data[0], -1.0f);
  EXPECT_FLOAT_EQ(t.data[1], (128.0f / 255.0f - 0.5f) / 0.5f);
  EXPECT_FLOAT_EQ(t.data[2], 1.0f);
}

}  // namespace
}  // namespace tolvo::ocr::paddle
