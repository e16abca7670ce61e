// Element-wise, matrix, normalisation and shape operators: expected values computed by hand or by
// small loops here, and the oneDNN path checked against the plain one.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/onnx_builder.hpp"

namespace tolvo::nn::testing {
namespace {

// The checks are EXPECT and not ASSERT because ASSERT can only be used in a function returning
// void. After a failure the caller gets an empty tensor, which its own shape check then rejects.
Tensor run_fast(const std::vector<std::byte>& model, const std::vector<Tensor>& inputs) {
  auto m = Model::load_bytes(model);
  EXPECT_TRUE(m) << (m ? "" : m.error());
  if (!m) return {};
  auto out = m->run(inputs);
  EXPECT_TRUE(out) << (out ? "" : out.error());
  return out ? (*out)[0] : Tensor{};
}

// b_constant decides whether b is stored in the model as weights or passed in at run time. The
// expected shape is written by hand, so the two paths cannot agree on a wrong one unnoticed.
struct MatMulCase {
  const char* name;
  std::vector<int64_t> a, b;
  bool b_constant;
  std::vector<int64_t> expected;
};

class MatMulTest : public ::testing::TestWithParam<MatMulCase> {};

TEST_P(MatMulTest, MatchesPlainLoops) {
  const MatMulCase& c = GetParam();
  OnnxBuilder model;
  model.input("a", c.a);
  std::size_t b_count = 1;
  for (int64_t d : c.b) b_count *= static_cast<std::size_t>(d);
  if (c.b_constant) {
    // With b inside the model there is one input left, which is what run_both takes. The other
    // branch has two inputs and therefore loads and runs both models itself.
    model.weights("b", c.b, random_values(b_count, 9)).node("MatMul", {"a", "b"}, {"y"}).output("y");
    auto out = run_both(model.bytes(), random_tensor(c.a, 10));
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.reference.shape, c.expected);
    EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-4f);
    return;
  }
  // Both operands computed: b arrives as a second input.
  model.input("b", c.b).node("MatMul", {"a", "b"}, {"y"}).output("y");
  const Tensor a = random_tensor(c.a, 10), b = random_tensor(c.b, 12);
  auto fast = Model::load_bytes(model.bytes());
  auto ref = Model::load_bytes(model.bytes(), {.reference_kernels = true});
  ASSERT_TRUE(fast && ref);
  auto x = fast->run({a, b});
  auto y = ref->run({a, b});
  ASSERT_TRUE(x && y);
  // Checking the reference shape is enough: max_abs_diff returns infinity when the shapes differ,
  // so the next line fails if the fast path has another one.
  EXPECT_EQ((*y)[0].shape, c.expected);
  EXPECT_LE(max_abs_diff((*x)[0], (*y)[0]), 1e-4f);
}

// The leading axes broadcast and the last two multiply: {2, 1, 3, 4} by {1, 5, 4, 2} gives batches
// {2, 5} of 3 x 2. A vector {4} counts as one row, and that added axis is removed again, leaving
// {3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatMulTest,
    ::testing::Values(MatMulCase{"matrices", {2, 3}, {3, 4}, true, {2, 4}},
                      MatMulCase{"batched_by_matrix", {1, 25, 120}, {120, 36}, true, {1, 25, 36}},
                      MatMulCase{"attention_batches", {1, 8, 25, 15}, {1, 8, 15, 25}, false, {1, 8, 25, 25}},
                      MatMulCase{"broadcast_batches", {2, 1, 3, 4}, {1, 5, 4, 2}, false, {2, 5, 3, 2}},
                      MatMulCase{"vector_by_matrix", {4}, {4, 3}, true, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first row is 1*5 + 2*7 = 19 and 1*6 + 2*8 = 22, the second 3*5 + 4*7 = 43 and 3*6 + 4*8 =
// 50. Small whole numbers are exact in float, so the results are compared without a tolerance.
// This also anchors the reference kernel, which the cases above take as their measure.
TEST(MatMulReference, MatchesHandComputedProduct) {
  OnnxBuilder m;
  m.input("a", {2, 2}).weights("b", {2, 2}, {5, 6, 7, 8}).node("MatMul", {"a", "b"}, {"y"}).output("y");
  auto out = run_both(m.bytes(), Tensor{{2, 2}, {1, 2, 3, 4}});
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.reference.data, (std::vector<float>{19, 22, 43, 50}));
  EXPECT_EQ(out.fast.data, out.reference.data);
}

struct BinaryCase {
  const char* name;
  const char* op;
  std::vector<int64_t> a, b;
  bool b_constant;
};

class BinaryTest : public ::testing::TestWithParam<BinaryCase> {};

// Only the fast path runs here. The expected values come from the index arithmetic below, not from
// the reference kernels.
TEST_P(BinaryTest, BroadcastsLikeNumpy) {
  const BinaryCase& c = GetParam();
  OnnxBuilder m;
  m.input("a", c.a);
  // An empty shape leaves the product at 1, so a scalar b still gets its one value.
  std::size_t b_count = 1;
  for (int64_t d : c.b) b_count *= static_cast<std::size_t>(d);
  // Values from 0.5 to 2 keep Div away from zero and Pow's results moderate.
  const std::vector<float> b_values = random_values(b_count, 13, 0.5f, 2.0f);
  if (c.b_constant) m.weights("b", c.b, b_values);
  else m.input("b", c.b);
  m.node(c.op, {"a", "b"}, {"y"}).output("y");
  Tensor a = random_tensor(c.a, 14);
  for (float& v : a.data) v = std::fabs(v) + 0.1f;  // positive bases for Pow
  std::vector<Tensor> inputs{a};
  // Inputs are matched by position, so b follows a just as the model declared them.
  if (!c.b_constant) inputs.push_back(Tensor{c.b, b_values});
  const Tensor fast = run_fast(m.bytes(), inputs);
  // Expected values straight from the broadcasting rule.
  const std::size_t rank = std::max(c.a.size(), c.b.size());
  // Shapes are aligned at their last axis and filled with ones in front: {12} against {1, 7, 12}
  // becomes {1, 1, 12}, and a scalar becomes all ones.
  std::vector<int64_t> sa(rank, 1), sb(rank, 1), so(rank);
  std::copy(c.a.begin(), c.a.end(), sa.end() - c.a.size());
  std::copy(c.b.begin(), c.b.end(), sb.end() - c.b.size());
  // Taking the larger size is right only because paired axes in these cases are equal or one of
  // them is 1.
  for (std::size_t d = 0; d < rank; ++d) so[d] = std::max(sa[d], sb[d]);
  ASSERT_EQ(fast.shape, so);
  std::vector<int64_t> idx(rank, 0);
  for (std::size_t i = 0; i < fast.data.size(); ++i) {
    int64_t rest = static_cast<int64_t>(i), ia = 0, ib = 0, stride_a = 1, stride_b = 1;
    // The flat output index is taken apart from the last axis forward, and an axis of size 1 adds
    // nothing to its operand's position. For {1, 1, 5} and {2, 3, 5}, element 17 splits into 2, 0
    // and 1 from the last axis to the first, so it reads a[2] and b[2 + 0*5 + 1*15] = b[17]. Each
    // stride must be used before it is multiplied for the next axis.
    for (std::size_t d = rank; d-- > 0;) {
      const int64_t k = rest % so[d];
      rest /= so[d];
      ia += (sa[d] == 1 ? 0 : k) * stride_a, stride_a *= sa[d];
      ib += (sb[d] == 1 ? 0 : k) * stride_b, stride_b *= sb[d];
    }
    const float x = a.data[ia], y = b_values[ib];
    const std::string op = c.op;
    const float want = op == "Add" ? x + y : op == "Sub" ? x - y : op == "Mul" ? x * y : op == "Div" ? x / y : std::pow(x, y);
    // The tolerance grows with the expected value, since float rounding does too.
    ASSERT_NEAR(fast.data[i], want, 1e-5f * (1 + std::fabs(want))) << "element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryTest,
    ::testing::Values(BinaryCase{"add_same_shape", "Add", {1, 4, 3, 5}, {1, 4, 3, 5}, false},
                      BinaryCase{"mul_channel_scale", "Mul", {1, 16, 3, 5}, {1, 16, 1, 1}, false},
                      BinaryCase{"mul_scale_first", "Mul", {1, 16, 1, 1}, {1, 16, 3, 5}, false},
                      BinaryCase{"sub_broadcast_first", "Sub", {1, 1, 5}, {2, 3, 5}, false},
                      BinaryCase{"div_last_axis_stats", "Div", {1, 7, 12}, {1, 7, 1}, false},
                      BinaryCase{"add_bias_vector", "Add", {1, 7, 12}, {12}, true},
                      BinaryCase{"sub_scalar", "Sub", {2, 3}, {}, true},
                      BinaryCase{"div_scalar", "Div", {2, 3}, {1}, true},
                      BinaryCase{"pow_scalar", "Pow", {2, 3}, {}, true},
                      BinaryCase{"pow_tensor", "Pow", {2, 3}, {2, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Elementwise, ActivationsMatchTheirFormulas) {
  struct Act {
    const char* op;
    std::vector<onnx::AttributeProto> attrs;
    // A plain function pointer is enough because none of the formulas captures anything.
    float (*f)(float);
  };
  const std::vector<Act> acts{
      {"Relu", {}, [](float x) { return std::max(x, 0.0f); }},
      {"Sigmoid", {}, [](float x) { return 1 / (1 + std::exp(-x)); }},
      {"HardSigmoid", {float_attr("alpha", 1 / 6.0f), float_attr("beta", 0.5f)}, [](float x) { return std::clamp(x / 6 + 0.5f, 0.0f, 1.0f); }},
      {"HardSwish", {}, [](float x) { return x * std::clamp(x / 6 + 0.5f, 0.0f, 1.0f); }},
      {"LeakyRelu", {float_attr("alpha", 0.1f)}, [](float x) { return x > 0 ? x : 0.1f * x; }},
      {"Tanh", {}, [](float x) { return std::tanh(x); }},
      {"Clip", {float_attr("min", -1.0f), float_attr("max", 2.0f)}, [](float x) { return std::clamp(x, -1.0f, 2.0f); }},
  };
  for (const Act& act : acts) {
    // Clip takes min and max as attributes only before opset 11, where they became inputs, while
    // HardSwish exists only from opset 14. One opset could not serve the whole table.
    OnnxBuilder m(act.op == std::string("Clip") ? 9 : 14);
    m.input("x", {1, 5, 4, -1}).node(act.op, {"x"}, {"y"}, act.attrs).output("y");
    Tensor x = random_tensor({1, 5, 4, 6}, 15);
    // Values between -8 and 8 reach both sides of every bend, such as -3 and 3 for the hard
    // activations and -1 and 2 for Clip. The original range of -1 to 1 would leave the flat parts
    // untested.
    for (float& v : x.data) v *= 8;
    auto out = run_both(m.bytes(), x);
    ASSERT_EQ(out.error, "") << act.op;
    for (std::size_t i = 0; i < x.data.size(); ++i) {
      ASSERT_NEAR(out.fast.data[i], act.f(x.data[i]), 1e-5f) << act.op;
      ASSERT_NEAR(out.reference.data[i], act.f(x.data[i]), 1e-5f) << act.op;
    }
  }
}

// The same axis = 1 means two things. Opset 9 turns {2, 3, 4} into two rows of 12 that each sum to
// 1, while opset 13 normalises each group of 3 along the axis, eight groups in all.
TEST(Softmax, OldOpsetsNormaliseOverTheFlattenedTailNewOnesOverOneAxis) {
  const Tensor x = random_tensor({2, 3, 4}, 16);
  for (int64_t opset : {9, 13}) {
    OnnxBuilder m(opset);
    m.input("x", {2, 3, 4}).node("Softmax", {"x"}, {"y"}, {int_attr("axis", 1)}).output("y");
    auto out = run_both(m.bytes(), x);
    ASSERT_EQ(out.error, "");
    for (int n = 0; n < 2; ++n) {
      if (opset == 9) {
        float sum = 0;
        for (int i = 0; i < 12; ++i) sum += std::exp(x.data[n * 12 + i]);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(out.fast.data[n * 12 + i], std::exp(x.data[n * 12 + i]) / sum, 1e-6f);
      } else {
        // Members of a group lie 4 apart: for n = 1 and k = 2 they are elements 14, 18 and 22.
        for (int k = 0; k < 4; ++k) {
          float sum = 0;
          for (int c = 0; c < 3; ++c) sum += std::exp(x.data[n * 12 + c * 4 + k]);
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out.fast.data[n * 12 + c * 4 + k], std::exp(x.data[n * 12 + c * 4 + k]) / sum, 1e-6f);
        }
      }
    }
    EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-6f);
  }
}

TEST(Softmax, LastAxisOfTheClassScores) {
  OnnxBuilder m(9);
  m.input("x", {1, -1, 6625}).node("Softmax", {"x"}, {"y"}, {int_attr("axis", 2)}).output("y");
  auto out = run_both(m.bytes(), random_tensor({1, 3, 6625}, 17));
  ASSERT_EQ(out.error, "");
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-6f);
  for (int t = 0; t < 3; ++t) {
    float sum = 0;
    for (int k = 0; k < 6625; ++k) sum += out.fast.data[t * 6625 + k];
    // The bound is looser than the per-value one because rounding errors add up over 6625 terms.
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
  }
}

TEST(BatchNormalization, StandAloneMatchesFormula) {
  // The given mean and variance are used, not ones taken from the input. Epsilon is 0 so that the
  // square roots of 1, 4 and 0.25 are exactly the sd values below. Channel 1, for example, becomes
  // (x - 0) / 2 * 2 + 1 = x + 1.
  OnnxBuilder m(9);
  m.input("x", {1, 3, 2, 2})
      .weights("s", {3}, {1, 2, 3}).weights("b", {3}, {0, 1, -1}).weights("mu", {3}, {0.5f, 0, 1}).weights("var", {3}, {1, 4, 0.25f})
      .node("BatchNormalization", {"x", "s", "b", "mu", "var"}, {"y"}, {float_attr("epsilon", 0)})
      .output("y");
  const Tensor x = random_tensor({1, 3, 2, 2}, 18);
  auto out = run_both(m.bytes(), x);
  ASSERT_EQ(out.error, "");
  const float s[] = {1, 2, 3}, b[] = {0, 1, -1}, mu[] = {0.5f, 0, 1}, sd[] = {1, 2, 0.5f};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) {
      const float want = (x.data[c * 4 + i] - mu[c]) / sd[c] * s[c] + b[c];
      EXPECT_NEAR(out.fast.data[c * 4 + i], want, 1e-5f);
      EXPECT_NEAR(out.reference.data[c * 4 + i], want, 1e-5f);
    }
}

// ReduceMean keeps the reduced axis by default, so mean and var have shape {1, 5, 1} and broadcast
// back over the 8 values of each step. Without that axis, Sub and Div would not line up.
TEST(LayerNormPattern, ReduceMeanSubPowSqrtDivOverTheLastAxis) {
  OnnxBuilder m(9);
  m.input("x", {1, -1, 8}).weights("two", {}, {2}).weights("eps", {}, {1e-5f})
      .node("ReduceMean", {"x"}, {"mean"}, {ints_attr("axes", {-1})})
      .node("Sub", {"x", "mean"}, {"d"})
      .node("Pow", {"d", "two"}, {"sq"})
      .node("ReduceMean", {"sq"}, {"var"}, {ints_attr("axes", {-1})})
      .node("Add", {"var", "eps"}, {"ve"})
      .node("Sqrt", {"ve"}, {"sd"})
      .node("Div", {"d", "sd"}, {"y"})
      .output("y");
  const Tensor x = random_tensor({1, 5, 8}, 19);
  auto out = run_both(m.bytes(), x);
  ASSERT_EQ(out.error, "");
  for (int t = 0; t < 5; ++t) {
    float mean = 0, var = 0;
    for (int k = 0; k < 8; ++k) mean += x.data[t * 8 + k] / 8;
    for (int k = 0; k < 8; ++k) var += (x.data[t * 8 + k] - mean) * (x.data[t * 8 + k] - mean) / 8;
    // The small constant belongs inside the root, as in the graph, where Add comes before Sqrt.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(out.fast.data[t * 8 + k], (x.data[t * 8 + k] - mean) / std::sqrt(var + 1e-5f), 1e-4f);
  }
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-5f);
}

TEST(Resize, NearestAsymmetricFloorAtWholeAndFractionalScales) {
  for (float scale : {2.0f, 4.0f, 1.5f}) {
    OnnxBuilder m(11);
    // The scales cover all four axes, with 1 for batch and channels. The empty roi only fills its
    // place, so that scales remains the third input.
    m.input("x", {1, 3, 4, -1}).weights("roi", {0}, {}).weights("scales", {4}, {1, 1, scale, scale})
        .node("Resize", {"x", "roi", "scales"}, {"y"},
              {text_attr("mode", "nearest"), text_attr("coordinate_transformation_mode", "asymmetric"), text_attr("nearest_mode", "floor")})
        .output("y");
    const Tensor x = random_tensor({1, 3, 4, 6}, 20);
    auto out = run_both(m.bytes(), x);
    ASSERT_EQ(out.error, "") << scale;
    const int64_t oh = static_cast<int64_t>(4 * scale), ow = static_cast<int64_t>(6 * scale);
    ASSERT_EQ(out.fast.shape, (std::vector<int64_t>{1, 3, oh, ow}));
    for (int64_t c = 0; c < 3; ++c)
      for (int64_t y = 0; y < oh; ++y)
        for (int64_t xx = 0; xx < ow; ++xx) {
          // At scale 1.5 the 6 columns become 9, which read source columns 0 0 1 2 2 3 4 4 5:
          // output column 4 gives floor(4 / 1.5) = 2. Whole scales simply repeat each pixel 2 or 4
          // times.
          const int64_t sy = static_cast<int64_t>(std::floor(y / scale)), sx = static_cast<int64_t>(std::floor(xx / scale));
          ASSERT_EQ(out.fast.data[(c * oh + y) * ow + xx], x.data[(c * 4 + sy) * 6 + sx]) << scale;
        }
    // Nearest resizing copies values without arithmetic, so both paths have to agree exactly.
    EXPECT_EQ(out.fast.data, out.reference.data);
  }
}

TEST(Concat, JoinsChannelsFromDifferentProducers) {
  // One part comes from a convolution (a blocked layout on the fast path), one straight from the input.
  OnnxBuilder m(11);
  // The 1 x 1 convolution turns 4 channels into 20, so the join has 4 + 20 + 4 = 28. Using x twice
  // also covers one tensor feeding several places.
  m.input("x", {1, 4, 5, -1}).weights("w", {20, 4, 1, 1}, random_values(80, 21))
      .node("Conv", {"x", "w"}, {"c"}).node("Concat", {"x", "c", "x"}, {"y"}, {int_attr("axis", 1)}).output("y");
  auto out = run_both(m.bytes(), random_tensor({1, 4, 5, 7}, 22));
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.fast.shape, (std::vector<int64_t>{1, 28, 5, 7}));
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-5f);
}

// Parts in a blocked layout whose places fit the blocks are copied into the output one by one, along channels
// and along the width; two images, so each part's place repeats.
TEST(Concat, CopiesBlockedPartsIntoTheirPlaces) {
  for (const int64_t axis : {1, 3}) {
    OnnxBuilder m(11);
    m.input("x", {2, 4, 5, -1})
        .weights("w8", {8, 4, 1, 1}, random_values(32, 23))
        .weights("w16", {16, 4, 1, 1}, random_values(64, 24))
        .node("Conv", {"x", "w8"}, {"a"})
        .node("Conv", {"x", "w16"}, {"b"});
    // Along channels the parts give 8 + 16 + 8 = 32. Along the width all other axes must match, so
    // the 16-channel b cannot join and a is used twice, for 7 + 7 = 14 columns.
    if (axis == 1) m.node("Concat", {"a", "b", "a"}, {"y"}, {int_attr("axis", 1)});
    else m.node("Concat", {"a", "a"}, {"y"}, {int_attr("axis", 3)});
    m.output("y");
    auto out = run_both(m.bytes(), random_tensor({2, 4, 5, 7}, 25));
    ASSERT_EQ(out.error, "") << axis;
    EXPECT_EQ(out.fast.shape, axis == 1 ? (std::vector<int64_t>{2, 32, 5, 7}) : (std::vector<int64_t>{2, 8, 5, 14}));
    EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-5f) << axis;
    auto model = Model::load_bytes(m.bytes());
    ASSERT_TRUE(model);
    // Equal values alone would not show how the join was done. The kernel list for this input
    // shape must hold no entry of kind "concat", so a fall back to a general concat kernel fails
    // here even though its output is right.
    auto kernels = model->kernels_for({{2, 4, 5, 7}});
    ASSERT_TRUE(kernels);
    EXPECT_FALSE(std::ranges::any_of(*kernels, [](const KernelChoice& k) { return k.kind == "concat"; })) << axis;
  }
}

// The sequence-head pattern: flatten [N, C, 1, W] by shape arithmetic, then transpose to [N, W, C].
TEST(ShapeOperators, DynamicWidthFlattenFollowsTheInput) {
  // For width 4 the shape is {1, 3, 1, 4}. Slice keeps {1, 3}, Concat adds -1, and Reshape infers
  // the last size as 12 / 3 = 4 before Transpose gives {1, 4, 3}. The two casts go to int32 and
  // back, so shape values have to pass through both types unchanged.
  OnnxBuilder m(9);
  m.input("x", {1, 3, 1, -1}).ints("minus_one", {1}, {-1})
      .node("Shape", {"x"}, {"s"})
      .node("Cast", {"s"}, {"s32"}, {int_attr("to", 6)})
      .node("Cast", {"s32"}, {"s64"}, {int_attr("to", 7)})
      .node("Slice", {"s64"}, {"head"}, {ints_attr("axes", {0}), ints_attr("starts", {0}), ints_attr("ends", {2})})
      .node("Concat", {"head", "minus_one"}, {"target"}, {int_attr("axis", 0)})
      .node("Reshape", {"x", "target"}, {"flat"})
      .node("Transpose", {"flat"}, {"y"}, {ints_attr("perm", {0, 2, 1})})
      .output("y");
  auto model = Model::load_bytes(m.bytes());
  ASSERT_TRUE(model) << model.error();
  // One loaded model serves both widths, so a shape kept from the first run would fail on the
  // second.
  for (int64_t w : {4, 9}) {
    const Tensor x = random_tensor({1, 3, 1, w}, 23);
    auto out = model->run({x});
    ASSERT_TRUE(out) << out.error();
    ASSERT_EQ((*out)[0].shape, (std::vector<int64_t>{1, w, 3}));
    // The flattened tensor holds channel c, step t at c * w + t, and the transpose moves it to t *
    // 3 + c.
    for (int64_t t = 0; t < w; ++t)
      for (int64_t c = 0; c < 3; ++c) EXPECT_EQ((*out)[0].data[t * 3 + c], x.data[c * w + t]);
  }
}

TEST(ShapeOperators, SliceGatherSqueezeUnsqueezeReshape) {
  const Tensor x{{1, 2, 3, 4}, random_values(24, 24)};
  // The batch axis has size 1 and is left out: at(1, 2, 3) is element (1*3 + 2)*4 + 3 = 23, the
  // last one.
  auto at = [&](int c, int h, int w) { return x.data[(c * 3 + h) * 4 + w]; };
  struct Case {
    const char* name;
    std::function<void(OnnxBuilder&)> build;
    std::vector<int64_t> shape;
    std::function<float(std::size_t)> want;
  };
  // Each case builds nodes from "x" to "y", and the loop below declares both ends. The want
  // functions hold x and at by reference, so these must outlive the table. Gather's indices 2 and
  // -3 select rows 2 and 0, as negatives count from the end of 3. In the reshape, 0 copies the
  // input's first size 1, and -1 becomes 24 / (1 * 2) = 12.
  const std::vector<Case> cases{
      {"slice_reversed_step2",
       [](OnnxBuilder& m) {
         // Start -1 is column 3, and a step of -2 then reaches column 1. The end of -100 is
         // clamped to just before column 0, which a plain -1 could not express because it would
         // mean the last column.
         m.ints("st", {1}, {-1}).ints("en", {1}, {-100}).ints("ax", {1}, {3}).ints("sp", {1}, {-2})
             .node("Slice", {"x", "st", "en", "ax", "sp"}, {"y"});
       },
       {1, 2, 3, 2}, [&](std::size_t i) { return at(static_cast<int>(i / 6), static_cast<int>(i / 2 % 3), 3 - 2 * static_cast<int>(i % 2)); }},
      {"gather_rows",
       [](OnnxBuilder& m) { m.ints("idx", {2}, {2, -3}).node("Gather", {"x", "idx"}, {"y"}, {int_attr("axis", 2)}); },
       {1, 2, 2, 4}, [&](std::size_t i) { return at(static_cast<int>(i / 8), i / 4 % 2 ? 0 : 2, static_cast<int>(i % 4)); }},
      {"squeeze_then_unsqueeze",
       [](OnnxBuilder& m) {
         // {1, 2, 3, 4} loses its first axis and gains one at the end, giving {2, 3, 4, 1}. The
         // order of the values does not change.
         m.ints("a0", {1}, {0}).ints("a1", {1}, {-1})
             .node("Squeeze", {"x", "a0"}, {"s"}).node("Unsqueeze", {"s", "a1"}, {"y"});
       },
       {2, 3, 4, 1}, [&](std::size_t i) { return x.data[i]; }},
      {"reshape_zero_and_inferred",
       [](OnnxBuilder& m) { m.ints("shape", {3}, {0, -1, 2}).node("Reshape", {"x", "shape"}, {"y"}); },
       {1, 12, 2}, [&](std::size_t i) { return x.data[i]; }},
  };
  for (const Case& c : cases) {
    // From opset 13 on, Squeeze and Unsqueeze take their axes as an input, which is how the third
    // case passes them.
    OnnxBuilder m(13);
    m.input("x", {1, 2, 3, 4});
    c.build(m);
    m.output("y");
    auto out = run_both(m.bytes(), x);
    ASSERT_EQ(out.error, "") << c.name;
    ASSERT_EQ(out.fast.shape, c.shape) << c.name;
    for (std::size_t i = 0; i < out.fast.data.size(); ++i) ASSERT_EQ(out.fast.data[i], c.want(i)) << c.name << " element " << i;
    EXPECT_EQ(out.fast.data, out.reference.data) << c.name;
  }
}

TEST(ShapeOperators, WidthAsAFloatScalesTheInput) {
  // Shape -> Gather(3) -> Cast(float) -> Mul: the multiplier follows the run's width.
  OnnxBuilder m(13);
  // The index "three" has an empty shape, so Gather yields a scalar, which broadcasts over x
  // whatever the width.
  m.input("x", {1, 1, 1, -1}).ints("three", {}, {3})
      .node("Shape", {"x"}, {"s"}).node("Gather", {"s", "three"}, {"w"}).node("Cast", {"w"}, {"wf"}, {int_attr("to", 1)})
      .node("Mul", {"x", "wf"}, {"y"}).output("y");
  auto model = Model::load_bytes(m.bytes());
  ASSERT_TRUE(model) << model.error();
  for (int64_t w : {2, 5}) {
    auto out = model->run({Tensor{{1, 1, 1, w}, std::vector<float>(static_cast<std::size_t>(w), 1.5f)}});
    ASSERT_TRUE(out) << out.error();
    // Width 2 gives 3 and width 5 gives 7.5. Both are exact in float, and a multiplier fixed at
    // load or in the first run would fail one of them.
    for (float v : (*out)[0].data) EXPECT_EQ(v, 1.5f * static_cast<float>(w));
  }
}

}  // namespace
}  // namespace tolvo::nn::testing
