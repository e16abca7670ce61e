// Convolution, transposed convolution and pooling: oneDNN kernels against the plain loops over a
// table of geometries, at two input widths each (the width is an open dimension of the model).
#include <gtest/gtest.h>

#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/onnx_builder.hpp"

namespace tolvo::nn::testing {
namespace {

// Pads are in ONNX order: top, left, bottom, right. output_padding is used for ConvTranspose only
// and stays empty for Conv.
struct ConvCase {
  const char* name;
  const char* op;
  std::vector<int64_t> x;  // N, C, H, W
  int64_t out_channels;
  std::vector<int64_t> kernel, strides, pads, dilations;
  int64_t group;
  std::vector<int64_t> output_padding;
  std::vector<int64_t> expected;  // output shape at the first width
};

// Builds a model of one node with weights and a bias, and leaves the input width open so the same
// bytes can run at several widths.
std::vector<std::byte> conv_model(const ConvCase& c) {
  const bool transposed = std::string(c.op) == "ConvTranspose";
  const int64_t in_c = c.x[1];
  // The two operators order their weights differently: Conv has output channels first,
  // ConvTranspose input channels, and the group count divides the second dimension. For example,
  // grouped_batch2 gives {8, 12/4 = 3, 3, 3} and deconv_grouped gives {6, 6/3 = 2, 3, 3}.
  const std::vector<int64_t> w_shape = transposed ? std::vector<int64_t>{in_c, c.out_channels / c.group, c.kernel[0], c.kernel[1]}
                                                  : std::vector<int64_t>{c.out_channels, in_c / c.group, c.kernel[0], c.kernel[1]};
  std::size_t w_count = 1;
  for (int64_t d : w_shape) w_count *= static_cast<std::size_t>(d);
  std::vector<onnx::AttributeProto> attrs{ints_attr("kernel_shape", c.kernel), ints_attr("strides", c.strides),
                                          ints_attr("pads", c.pads), ints_attr("dilations", c.dilations),
                                          int_attr("group", c.group)};
  // Conv has no such attribute, so it is added for the transposed form alone.
  if (transposed) attrs.push_back(ints_attr("output_padding", c.output_padding));
  OnnxBuilder b;
  b.input("x", {c.x[0], c.x[1], c.x[2], -1})
      .weights("w", w_shape, random_values(w_count, 7))
      .weights("b", {c.out_channels}, random_values(static_cast<std::size_t>(c.out_channels), 8))
      .node(c.op, {"x", "w", "b"}, {"y"}, attrs)
      .output("y");
  return b.bytes();
}

class ConvGeometryTest : public ::testing::TestWithParam<ConvCase> {};

TEST_P(ConvGeometryTest, OneDnnMatchesPlainLoopsAtTwoWidths) {
  const ConvCase& c = GetParam();
  const auto model = conv_model(c);
  // Running one model at a second width shows that nothing in it is tied to the first, for
  // instance 20 and then 25 in stride2_padded.
  for (int64_t extra : {0, 5}) {
    auto out = run_both(model, random_tensor({c.x[0], c.x[1], c.x[2], c.x[3] + extra}, 3));
    ASSERT_EQ(out.error, "");
    // The table gives the output shape for the first width only; at the wider input the two
    // results are compared with each other.
    if (extra == 0) {
      EXPECT_EQ(out.reference.shape, c.expected);
    }
    EXPECT_EQ(out.fast.shape, out.reference.shape);
    // The tolerance grows with the largest reference value, since rounding errors do too: a
    // maximum of 9 allows a difference of 0.001.
    EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-4f * (1 + max_abs(out.reference))) << "width +" << extra;
  }
}

// A Conv output size is (input + pads - kernel span) / stride + 1, rounded down before the 1 is
// added. In stride2_padded, (17 + 2 - 3) / 2 + 1 = 9 and (20 + 2 - 3) / 2 + 1 = 10. In dilated,
// the 3-wide kernel spans 5 cells, so 10 + 4 - 5 + 1 = 10. A transposed size goes the other way:
// deconv_output_padding gives (5 - 1) * 2 - 2 + 3 + 1 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvGeometryTest,
    ::testing::Values(
        ConvCase{"pointwise", "Conv", {1, 8, 5, 7}, 16, {1, 1}, {1, 1}, {0, 0, 0, 0}, {1, 1}, 1, {}, {1, 16, 5, 7}},
        ConvCase{"stride2_padded", "Conv", {1, 3, 17, 20}, 16, {3, 3}, {2, 2}, {1, 1, 1, 1}, {1, 1}, 1, {}, {1, 16, 9, 10}},
        ConvCase{"depthwise5x5", "Conv", {1, 24, 9, 11}, 24, {5, 5}, {1, 1}, {2, 2, 2, 2}, {1, 1}, 24, {}, {1, 24, 9, 11}},
        ConvCase{"grouped_batch2", "Conv", {2, 12, 6, 6}, 8, {3, 3}, {1, 1}, {1, 1, 1, 1}, {1, 1}, 4, {}, {2, 8, 6, 6}},
        ConvCase{"dilated", "Conv", {1, 4, 10, 10}, 4, {3, 3}, {1, 1}, {2, 2, 2, 2}, {2, 2}, 1, {}, {1, 4, 10, 10}},
        ConvCase{"kernel1x3_side_pads", "Conv", {1, 6, 1, 15}, 5, {1, 3}, {1, 1}, {0, 1, 0, 1}, {1, 1}, 1, {}, {1, 5, 1, 15}},
        ConvCase{"stride2x1_uneven_pads", "Conv", {1, 4, 8, 9}, 6, {3, 3}, {2, 1}, {0, 1, 1, 0}, {1, 1}, 1, {}, {1, 6, 4, 8}},
        ConvCase{"deconv2x2_stride2", "ConvTranspose", {1, 8, 5, 6}, 4, {2, 2}, {2, 2}, {0, 0, 0, 0}, {1, 1}, 1, {0, 0}, {1, 4, 10, 12}},
        ConvCase{"deconv3x2_blocks_batch2", "ConvTranspose", {2, 3, 4, 5}, 5, {3, 2}, {3, 2}, {0, 0, 0, 0}, {1, 1}, 1, {0, 0}, {2, 5, 12, 10}},
        ConvCase{"deconv2x2_to_one_channel", "ConvTranspose", {1, 6, 3, 7}, 1, {2, 2}, {2, 2}, {0, 0, 0, 0}, {1, 1}, 1, {0, 0}, {1, 1, 6, 14}},
        ConvCase{"deconv_output_padding", "ConvTranspose", {1, 4, 5, 5}, 6, {3, 3}, {2, 2}, {1, 1, 1, 1}, {1, 1}, 1, {1, 1}, {1, 6, 10, 10}},
        ConvCase{"deconv_grouped", "ConvTranspose", {1, 6, 4, 4}, 6, {3, 3}, {1, 1}, {0, 0, 0, 0}, {1, 1}, 3, {0, 0}, {1, 6, 6, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// The geometry tests compare two implementations, which could share a mistake; these values are
// worked out independently of both.
TEST(ConvReference, MatchesHandComputedValues) {
  // 3x3 input 1..9, 2x2 kernel of ones: each output is the sum of a 2x2 window.
  OnnxBuilder conv;
  conv.input("x", {1, 1, 3, 3}).weights("w", {1, 1, 2, 2}, {1, 1, 1, 1}).node("Conv", {"x", "w"}, {"y"}).output("y");
  auto out = run_both(conv.bytes(), Tensor{{1, 1, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  ASSERT_EQ(out.error, "");
  // The first window is 1 + 2 + 4 + 5 = 12 and the last 5 + 6 + 8 + 9 = 28. Small whole numbers
  // are exact in a float, so equality is used instead of a tolerance.
  EXPECT_EQ(out.reference.data, (std::vector<float>{12, 16, 24, 28}));
  EXPECT_EQ(out.fast.data, out.reference.data);

  // A 2x2 stride-2 transposed convolution with a ones kernel repeats each input value in a 2x2 block.
  OnnxBuilder deconv;
  deconv.input("x", {1, 1, 2, 2}).weights("w", {1, 1, 2, 2}, {1, 1, 1, 1})
      .node("ConvTranspose", {"x", "w"}, {"y"}, {ints_attr("strides", {2, 2})}).output("y");
  out = run_both(deconv.bytes(), Tensor{{1, 1, 2, 2}, {1, 2, 3, 4}});
  ASSERT_EQ(out.error, "");
  // The 4x4 result is listed row by row: 1 1 2 2 twice, then 3 3 4 4 twice.
  EXPECT_EQ(out.reference.data, (std::vector<float>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  EXPECT_EQ(out.fast.data, out.reference.data);
}

// x is the full input shape, although the model built from it leaves the width open.
struct PoolCase {
  const char* name;
  const char* op;
  std::vector<onnx::AttributeProto> attrs;
  std::vector<int64_t> x;
  std::vector<int64_t> expected;
};

class PoolTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolTest, OneDnnMatchesPlainLoops) {
  const PoolCase& c = GetParam();
  OnnxBuilder b;
  b.input("x", {c.x[0], c.x[1], c.x[2], -1}).node(c.op, {"x"}, {"y"}, c.attrs).output("y");
  auto out = run_both(b.bytes(), random_tensor(c.x, 11));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.reference.shape, c.expected);
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-5f);
}

// The first two rows share one geometry, (7 + 2 - 3) / 2 + 1 = 4 by (9 + 2 - 3) / 2 + 1 = 5, and
// differ only in the divisor: a corner window covers 4 real cells, so it divides by 4 without pads
// and by 9 with them. The global pools reduce height and width to 1 whatever the input size.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolTest,
    ::testing::Values(
        PoolCase{"avg_excluding_pads", "AveragePool",
                 {ints_attr("kernel_shape", {3, 3}), ints_attr("strides", {2, 2}), ints_attr("pads", {1, 1, 1, 1})}, {1, 5, 7, 9}, {1, 5, 4, 5}},
        PoolCase{"avg_including_pads", "AveragePool",
                 {ints_attr("kernel_shape", {3, 3}), ints_attr("strides", {2, 2}), ints_attr("pads", {1, 1, 1, 1}), int_attr("count_include_pad", 1)},
                 {1, 5, 7, 9}, {1, 5, 4, 5}},
        PoolCase{"avg_3x2_window", "AveragePool", {ints_attr("kernel_shape", {3, 2}), ints_attr("strides", {3, 2})}, {1, 16, 3, 20}, {1, 16, 1, 10}},
        PoolCase{"max_2x2", "MaxPool", {ints_attr("kernel_shape", {2, 2}), ints_attr("strides", {2, 2})}, {2, 3, 6, 8}, {2, 3, 3, 4}},
        PoolCase{"global_average", "GlobalAveragePool", {}, {1, 24, 13, 17}, {1, 24, 1, 1}},
        PoolCase{"global_max", "GlobalMaxPool", {}, {1, 7, 5, 3}, {1, 7, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// count_include_pad is left out, and its ONNX default excludes pads. The last window gives 10 / 4
// = 2.5; if pads counted, the first would be 0.25 instead of 1.
TEST(PoolReference, AverageExcludingPadsDividesByCoveredCells) {
  OnnxBuilder b;
  // Padding only the top and left gives 2 + 1 - 2 + 1 = 2 positions each way, so the four windows
  // cover different numbers of cells.
  b.input("x", {1, 1, 2, 2})
      .node("AveragePool", {"x"}, {"y"}, {ints_attr("kernel_shape", {2, 2}), ints_attr("pads", {1, 1, 0, 0})})
      .output("y");
  auto out = run_both(b.bytes(), Tensor{{1, 1, 2, 2}, {1, 2, 3, 4}});
  ASSERT_EQ(out.error, "");
  // Windows cover {1}, {1,2}, {1,3}, {1,2,3,4}.
  EXPECT_EQ(out.reference.data, (std::vector<float>{1, 1.5f, 2, 2.5f}));
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-6f);
}

}  // namespace
}  // namespace tolvo::nn::testing
