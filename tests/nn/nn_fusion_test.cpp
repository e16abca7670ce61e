// The rewrites of the fast path (folded batch norm and scaling, HardSwish and Swish recognised,
// activations fused into the convolution) must compute what the graph as written computes.
#include <functional>

#include <gtest/gtest.h>

#include "platform/nn/graph_rewrite.hpp"
#include "platform/nn/onnx_reader.hpp"
#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/onnx_builder.hpp"

namespace tolvo::nn::testing {
namespace {

using Tail = std::function<void(OnnxBuilder&, int64_t channels)>;  // reads "c", writes "y"

// The empty shape {} makes v a rank-0 tensor holding one value, so it broadcasts against any
// operand without adding a dimension.
void scalar(OnnxBuilder& b, const std::string& name, float v) { b.weights(name, {}, {v}); }

// One graph shape to compare on both paths. The opset is set per case because it decides how Clip
// takes its bounds, and name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct FusionCase {
  const char* name;
  int64_t opset;
  Tail tail;
};

// Adds a BatchNormalization with one scale, bias, mean and variance per channel; c must therefore
// equal the channel count of in. Constant names are derived from out, so two calls in one graph
// need different outputs. The variances are drawn from 0.1 to 2.0 because the operator divides by
// their square root.
void batch_norm(OnnxBuilder& b, int64_t c, const std::string& in, const std::string& out) {
  b.weights(out + "_s", {c}, random_values(c, 21, 0.5f, 1.5f))
      .weights(out + "_b", {c}, random_values(c, 22))
      .weights(out + "_m", {c}, random_values(c, 23))
      .weights(out + "_v", {c}, random_values(c, 24, 0.1f, 2.0f))
      .node("BatchNormalization", {in, out + "_s", out + "_b", out + "_m", out + "_v"}, {out});
}

// x * Clip(x + 3, 0, 6) / 6, with the clip bounds as inputs (opset 11 on) or attributes.
void hard_swish(OnnxBuilder& b, int64_t opset, const std::string& in, const std::string& out) {
  scalar(b, out + "_3", 3), scalar(b, out + "_6", 6);
  b.node("Add", {in, out + "_3"}, {out + "_a"});
  if (opset >= 11) {
    // The upper clip bound is a constant of its own although it equals the divisor, so the pattern
    // has to be recognised by value and not by a shared name.
    scalar(b, out + "_0", 0), scalar(b, out + "_6c", 6);
    b.node("Clip", {out + "_a", out + "_0", out + "_6c"}, {out + "_c"});
  } else {
    b.node("Clip", {out + "_a"}, {out + "_c"}, {float_attr("min", 0), float_attr("max", 6)});
  }
  // For an input of 1 the clip gives 4 and the result is 4 / 6, about 0.667; for -4 the clip gives
  // 0 and so does the product.
  b.node("Mul", {in, out + "_c"}, {out + "_m"}).node("Div", {out + "_m", out + "_6"}, {out});
}

// Computes a * in + c. The constant is the first operand of the Mul but the second of the Add, so
// the rewrite meets it on either side.
void affine(OnnxBuilder& b, const std::string& in, const std::string& out, float a, float c) {
  scalar(b, out + "_a", a), scalar(b, out + "_c", c);
  b.node("Mul", {out + "_a", in}, {out + "_x"}).node("Add", {out + "_x", out + "_c"}, {out});
}

class FusionTest : public ::testing::TestWithParam<FusionCase> {};

TEST_P(FusionTest, FastPathMatchesGraphAsWritten) {
  const FusionCase& f = GetParam();
  // Divisible by 4, which the squeeze_excite case needs for its c / 4 = 3 inner channels.
  const int64_t channels = 12;
  OnnxBuilder b(f.opset);
  // Padding of 1 around a 3 x 3 kernel keeps height and width, so every tail receives "c" as {1,
  // 12, 9, width}.
  b.input("x", {1, 6, 9, -1})
      .weights("w", {channels, 6, 3, 3}, random_values(channels * 6 * 9, 5, -0.5f, 0.5f))
      .node("Conv", {"x", "w"}, {"c"}, {ints_attr("pads", {1, 1, 1, 1})});
  f.tail(b, channels);
  b.output("y");
  for (int64_t width : {10, 17}) {
    auto out = run_both(b.bytes(), random_tensor({1, 6, 9, width}, 4));
    ASSERT_EQ(out.error, "");
    // Folding changes the order of the float operations, so equal bits can't be expected. The
    // bound grows with the output: 1e-3 when the largest value is 9, and still 1e-4 when all are
    // near zero.
    EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-4f * (1 + max_abs(out.reference))) << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, FusionTest,
    ::testing::Values(
        FusionCase{"batch_norm_relu", 11, [](OnnxBuilder& b, int64_t c) { batch_norm(b, c, "c", "n"); b.node("Relu", {"n"}, {"y"}); }},
        FusionCase{"scaled_hard_swish_scaled", 11,
                   [](OnnxBuilder& b, int64_t) {
                     affine(b, "c", "s", 1.38f, 0.58f);
                     hard_swish(b, 11, "s", "h");
                     affine(b, "h", "y", 0.17f, -0.2f);
                   }},
        FusionCase{"hard_swish_clip_attributes", 9, [](OnnxBuilder& b, int64_t) { hard_swish(b, 9, "c", "y"); }},
        FusionCase{"long_activation_chain", 11,
                   [](OnnxBuilder& b, int64_t) {
                     affine(b, "c", "s", 0.5f, 0.1f);
                     hard_swish(b, 11, "s", "h");
                     affine(b, "h", "t", 2.0f, -0.3f);
                     b.node("Relu", {"t"}, {"r"});
                     // Relu leaves r at 0 or above, so the negative slope keeps u at 0.25 or
                     // below. A scaling moved across the Relu without regard to its sign would
                     // show here.
                     affine(b, "r", "u", -1.5f, 0.25f);
                     b.node("Sigmoid", {"u"}, {"y"});
                   }},
        FusionCase{"batch_norm_swish", 11,
                   [](OnnxBuilder& b, int64_t c) {
                     batch_norm(b, c, "c", "n");
                     scalar(b, "one", 1);
                     // Swish written as n * Sigmoid(1 * n): the factor of one changes no value but
                     // stands between n and the Sigmoid.
                     b.node("Mul", {"n", "one"}, {"m"}).node("Sigmoid", {"m"}, {"s"}).node("Mul", {"n", "s"}, {"y"});
                   }},
        FusionCase{"squeeze_excite", 11,
                   [](OnnxBuilder& b, int64_t c) {
                     // The gate g has shape {1, 12, 1, 1} and broadcasts over height and width.
                     // "c" is read three times, by the pooling, the Mul and the Add, so its values
                     // must outlive the whole branch.
                     b.node("GlobalAveragePool", {"c"}, {"p"})
                         .weights("w1", {c / 4, c, 1, 1}, random_values(c * c / 4, 31))
                         .node("Conv", {"p", "w1"}, {"q"})
                         .node("Relu", {"q"}, {"r"})
                         .weights("w2", {c, c / 4, 1, 1}, random_values(c * c / 4, 32))
                         .node("Conv", {"r", "w2"}, {"t"})
                         .node("HardSigmoid", {"t"}, {"g"}, {float_attr("alpha", 0.2f), float_attr("beta", 0.5f)})
                         .node("Mul", {"c", "g"}, {"e"})
                         .node("Add", {"c", "e"}, {"y"});
                   }},
        FusionCase{"deconv_channel_bias_batch_norm", 11,
                   [](OnnxBuilder& b, int64_t c) {
                     // ConvTranspose weights put input channels first, so {12, 4, 2, 2} takes 12
                     // channels to 4 and needs 12 * 16 values. The bias and the batch norm that
                     // follow therefore work on 4 channels, not c.
                     b.weights("dw", {c, 4, 2, 2}, random_values(c * 16, 41))
                         .node("ConvTranspose", {"c", "dw"}, {"d"}, {ints_attr("strides", {2, 2})})
                         .weights("db", {1, 4, 1, 1}, random_values(4, 42))
                         .node("Add", {"d", "db"}, {"e"});
                     batch_norm(b, 4, "e", "n");
                     b.node("Relu", {"n"}, {"y"});
                   }},
        FusionCase{"shared_intermediate_not_folded", 11,
                   [](OnnxBuilder& b, int64_t c) {
                     // The convolution's output is read twice, so nothing may be folded into it.
                     batch_norm(b, c, "c", "n");
                     b.node("Add", {"n", "c"}, {"y"});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Folding makes new weights; the originals it replaced must not stay decoded beside them. Weights the
// rewritten graph still reads stay.
TEST(FoldedWeights, OriginalsAreReleasedOnceReplaced) {
  const int64_t c = 12;
  // In bytes: 12 * 6 * 9 floats are 2592 and one value per channel is 48. The folded case must end
  // at 2640, the other stay at 2784.
  const std::size_t weights = c * 6 * 9 * sizeof(float), per_channel = c * sizeof(float);
  struct Case {
    const char* name;
    bool convolution_read_again;  // then nothing is folded
    std::size_t kept_bytes;
  };
  const Case cases[] = {
      {"folded", false, weights + per_channel},        // the folded weights and bias only
      {"read_twice", true, weights + 4 * per_channel},  // the weights and batch norm as written
  };
  for (const Case& k : cases) {
    OnnxBuilder b(11);
    b.input("x", {1, 6, 9, -1})
        .weights("w", {c, 6, 3, 3}, random_values(c * 6 * 9, 5))
        .node("Conv", {"x", "w"}, {"c"}, {ints_attr("pads", {1, 1, 1, 1})});
    batch_norm(b, c, "c", "n");
    // This second reader of "c" still needs the convolution's plain output, which folding the
    // batch norm into the weights would replace.
    if (k.convolution_read_again) b.node("Add", {"n", "c"}, {"y"});
    else b.node("Relu", {"n"}, {"y"});
    b.output("y");
    auto graph = detail::read_onnx(b.bytes());
    ASSERT_TRUE(graph) << graph.error();
    // Fixes the starting point, the weights plus four batch norm vectors, so the later count
    // measures the rewrite alone.
    EXPECT_EQ(graph->constant_bytes(), weights + 4 * per_channel) << k.name;
    const detail::Graph rewritten = detail::rewrite_for_fast_kernels(std::move(*graph));
    EXPECT_EQ(rewritten.constant_bytes(), k.kept_bytes) << k.name;
  }
}

}  // namespace
}  // namespace tolvo::nn::testing
