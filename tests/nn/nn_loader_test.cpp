// Model files are untrusted: every malformed, oversized or unsupported file is refused with a text
// that says why, and a mutated real model either loads or is refused, never crashes.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "build_config.hpp"
#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/onnx_builder.hpp"

namespace tolvo::nn::testing {
namespace {

// Builds small ONNX models in memory, or damages a real one, and checks how loading and running
// answer. Load cases must fail in Model::load_bytes; run cases must load first and then fail in
// run, with the fast and the reference kernels alike. Each case pairs a function that makes the
// model with a fragment of the expected error text, so one test body serves a whole table. The
// last two tests accept success or an error value, since there the outcome depends on the kernels
// or on random bytes.
std::filesystem::path models_dir() { return std::filesystem::path(std::string(tolvo::build::source_dir)) / "models"; }

// A path that can't be opened gives an empty vector and no error, so the caller has to check that
// the file exists first. The stream buffer iterators read every byte as it is, without skipping
// whitespace.
std::vector<std::byte> read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(file)), {});
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// The input shape is fully fixed, 1 * 2 * 3 * 3 = 18 values, which the run cases below rely on to
// give a wrong count or a wrong dimension.
OnnxBuilder relu_model() {
  OnnxBuilder m;
  m.input("x", {1, 2, 3, 3}).node("Relu", {"x"}, {"y"}).output("y");
  return m;
}

// The bytes come from a function, so a model is built only when its test runs and not while the
// cases are registered.
struct Refusal {
  const char* name;
  std::function<std::vector<std::byte>()> bytes;
  const char* expected;  // part of the error text
};

class LoadRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(LoadRefusalTest, RefusesWithAClearText) {
  const Refusal& r = GetParam();
  auto model = Model::load_bytes(r.bytes());
  ASSERT_FALSE(model) << "loaded although it should not";
  // Searches for a part of the text, so the message may name the tensor or node around it.
  EXPECT_NE(model.error().find(r.expected), std::string::npos) << "error text: " << model.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusalTest,
    ::testing::Values(
        Refusal{"empty", [] { return std::vector<std::byte>{}; }, "model file is empty"},
        Refusal{"garbage", [] {
                  // Every 0xff byte has the continuation bit of a protobuf varint set, so not even
                  // the first field tag comes to an end.
                  std::vector<std::byte> b(64, std::byte{0xff});
                  return b;
                }, "not a valid ONNX model"},
        Refusal{"truncated", [] {
                  auto b = relu_model().bytes();
                  // Here the bytes begin as a well-formed model and only the end is cut off, so
                  // parsing gets under way before it fails.
                  b.resize(b.size() - 3);
                  return b;
                }, "not a valid ONNX model"},
        Refusal{"unknown_operator", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("FooBar", {"x"}, {"y"}).output("y");
                  return m.bytes();
                }, "operator 'FooBar' is not supported"},
        Refusal{"foreign_domain", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("Relu", {"x"}, {"y"}).output("y");
                  // Relu itself is supported; only the domain differs, so a match on the
                  // operator's name alone must not be enough.
                  m.proto().mutable_graph()->mutable_node(0)->set_domain("com.example");
                  return m.bytes();
                }, "of domain 'com.example' is not supported"},
        Refusal{"absurd_tensor_size", [] {
                  OnnxBuilder m;
                  // 2^20 * 2^20 is 2^40 values, or 4 TiB as floats. The tensor carries no data,
                  // yet the error must be about its size, so the shape has to be judged before the
                  // data is compared with it.
                  m.input("x", {1}).weights("w", {1 << 20, 1 << 20}, {}).node("Add", {"x", "w"}, {"y"}).output("y");
                  return m.bytes();
                }, "is too large"},
        Refusal{"negative_dimension", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).weights("w", {-4}, {}).node("Add", {"x", "w"}, {"y"}).output("y");
                  return m.bytes();
                }, "negative dimension"},
        Refusal{"data_shorter_than_shape", [] {
                  OnnxBuilder m;
                  // Three floats are 12 bytes, while the shape {4} needs 4 * 4 = 16.
                  m.input("x", {4}).weights("w", {4}, {1, 2, 3}).node("Add", {"x", "w"}, {"y"}).output("y");
                  return m.bytes();
                }, "holds 12 bytes where its shape needs 16"},
        Refusal{"external_data", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).weights("w", {1}, {1}).node("Add", {"x", "w"}, {"y"}).output("y");
                  // The initializer still holds its one value; the location flag alone must cause
                  // the refusal.
                  m.proto().mutable_graph()->mutable_initializer(0)->set_data_location(onnx::TensorProto::EXTERNAL);
                  return m.bytes();
                }, "refers to external data"},
        Refusal{"undefined_input", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("Add", {"x", "nowhere"}, {"y"}).output("y");
                  return m.bytes();
                }, "input 'nowhere' is defined nowhere"},
        Refusal{"value_defined_twice", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("Relu", {"x"}, {"y"}).node("Relu", {"x"}, {"y"}).output("y");
                  return m.bytes();
                }, "value 'y' is defined twice"},
        Refusal{"cycle", [] {
                  OnnxBuilder m;
                  // "a" needs "b" and "b" needs "a", so no order of the nodes can run them.
                  m.input("x", {1}).node("Add", {"x", "b"}, {"a"}).node("Relu", {"a"}, {"b"}).output("b");
                  return m.bytes();
                }, "cycle"},
        Refusal{"output_nobody_makes", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("Relu", {"x"}, {"y"}).output("z");
                  return m.bytes();
                }, "graph output 'z' is produced by no node"},
        Refusal{"no_opset", [] {
                  OnnxBuilder m;
                  m.input("x", {1}).node("Relu", {"x"}, {"y"}).output("y");
                  m.proto().clear_opset_import();
                  return m.bytes();
                }, "declares no opset"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRefusal, MissingFileSaysSo) {
  auto model = Model::load_file("/nonexistent/ppocr-detection.onnx");
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error(), "not a readable model file");
}

// A model that loads but can't run on these inputs, with a part of the error text that run must
// give.
struct RunRefusal {
  const char* name;
  std::function<OnnxBuilder()> model;
  std::vector<Tensor> inputs;
  const char* expected;
};

class RunRefusalTest : public ::testing::TestWithParam<RunRefusal> {};

TEST_P(RunRefusalTest, RefusesWithAClearText) {
  const RunRefusal& r = GetParam();
  for (bool reference : {false, true}) {
    auto model = Model::load_bytes(r.model().bytes(), {.reference_kernels = reference});
    // Loading has to succeed here: what is wrong shows only once the inputs or the inferred shapes
    // are known.
    ASSERT_TRUE(model) << model.error();
    auto out = model->run(r.inputs);
    ASSERT_FALSE(out);
    EXPECT_NE(out.error().find(r.expected), std::string::npos) << "error text: " << out.error();
  }
}

// Height and width are left open and there is no padding, so a 3 x 3 image passes the input check
// and then proves smaller than the 5 x 5 kernel.
OnnxBuilder conv_model() {
  OnnxBuilder m;
  m.input("x", {1, 2, -1, -1}).weights("w", {4, 2, 5, 5}, random_values(200, 1)).node("Conv", {"x", "w"}, {"y"}).output("y");
  return m;
}

// The inputs are chosen to reach one check each. The {1, 2, 3, 4} tensor has its full 24 values,
// so only the fixed dimension is wrong. The absurd shape asks for 2^41 values and holds none, and
// its size must be reported ahead of the missing data and the differing dimensions.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRefusalTest,
    ::testing::Values(
        RunRefusal{"no_inputs", relu_model, {}, "the model takes 1 inputs, 0 were given"},
        RunRefusal{"data_does_not_fill_shape", relu_model, {Tensor{{1, 2, 3, 3}, std::vector<float>(5)}}, "has 5 values, its shape [1, 2, 3, 3] needs 18"},
        RunRefusal{"fixed_dimension_differs", relu_model, {Tensor{{1, 2, 3, 4}, std::vector<float>(24)}}, "dimension 3 must be 3"},
        RunRefusal{"absurd_input_shape", relu_model, {Tensor{{1, 2, 1 << 20, 1 << 20}, {}}}, "is too large"},
        RunRefusal{"image_smaller_than_kernel", conv_model, {Tensor{{1, 2, 3, 3}, std::vector<float>(18)}}, "too small for kernel"},
        RunRefusal{"channels_do_not_match_weights", [] {
                     OnnxBuilder m;
                     // The channel dimension is open, so three channels get past the input check
                     // and are refused only against weights made for two.
                     m.input("x", {1, -1, 8, 8}).weights("w", {4, 2, 3, 3}, random_values(72, 1)).node("Conv", {"x", "w"}, {"y"}).output("y");
                     return m;
                   }, {Tensor{{1, 3, 8, 8}, std::vector<float>(192)}}, "do not match input channels 3"},
        RunRefusal{"deconv_groups_exceed_channels", [] {
                     OnnxBuilder m;
                     m.input("x", {1, 2, 4, 4}).weights("w", {2, 1, 2, 2}, random_values(8, 1))
                         .node("ConvTranspose", {"x", "w"}, {"y"}, {int_attr("group", 5)}).output("y");
                     return m;
                   }, {Tensor{{1, 2, 4, 4}, std::vector<float>(32)}}, "invalid group count 5"},
        RunRefusal{"reshape_to_wrong_size", [] {
                     OnnxBuilder m;
                     // The target shape comes from a constant: 6 values can't fill a shape of 4.
                     m.input("x", {2, 3}).ints("s", {1}, {4}).node("Reshape", {"x", "s"}, {"y"}).output("y");
                     return m;
                   }, {Tensor{{2, 3}, std::vector<float>(6)}}, "cannot reshape [2, 3] to [4]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DegenerateWeights, ConvolutionWithoutOutputChannelsDoesNotCrash) {
  OnnxBuilder m;
  // Weights of shape {0, 2, 3, 3} hold no values at all, and the Mul by a scalar adds a scaling
  // step behind the empty convolution.
  m.input("x", {1, 2, 4, 4}).weights("w", {0, 2, 3, 3}, {}).weights("s", {}, {2})
      .node("Conv", {"x", "w"}, {"c"}).node("Mul", {"c", "s"}, {"y"}).output("y");
  for (bool reference : {false, true}) {
    auto model = Model::load_bytes(m.bytes(), {.reference_kernels = reference});
    ASSERT_TRUE(model) << model.error();
    auto out = model->run({Tensor{{1, 2, 4, 4}, std::vector<float>(32)}});
    if (out) {
      // Without padding, a 4 x 4 image under a 3 x 3 kernel gives 4 - 3 + 1 = 2 each way, with
      // zero channels between. An error with a text is accepted as well.
      EXPECT_EQ((*out)[0].shape, (std::vector<int64_t>{1, 0, 2, 2}));
    } else {
      EXPECT_FALSE(out.error().empty());
    }
  }
}

TEST(LoaderFuzz, MutatedDetectionModelLoadsOrIsRefusedCleanly) {
  const auto path = models_dir() / "ppocr-detection.onnx";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "model not found at " << path << " (run make setup)";
  const std::vector<std::byte> original = read_bytes(path);
  // The constant seed repeats the same mutations on every run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 rng(20240611);
  int loaded = 0, refused = 0, ran = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::byte> bytes = original;
    // Both ends of the range are included, hence size - 1 to stay inside the vector.
    std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
    // One to eight writes. Positions may repeat and a write may put back the old value, so a round
    // can change fewer bytes.
    const int changes = 1 + static_cast<int>(rng() % 8);
    for (int c = 0; c < changes; ++c) bytes[position(rng)] = static_cast<std::byte>(rng() & 0xff);
    // Every tenth round, 30 in all, also cuts the file to a random length, which is shorter than
    // the original and may be 0.
    if (round % 10 == 0) bytes.resize(position(rng));
    // Plain kernels: no rewrites hide a damaged node, and the few runs below stay cheap.
    auto model = Model::load_bytes(bytes, {.reference_kernels = true});
    if (!model) {
      EXPECT_FALSE(model.error().empty());
      ++refused;
      continue;
    }
    ++loaded;
    // A few of the loaded ones also run: a damaged graph must fail as a value, not crash.
    if (ran < 8) {
      // Counted before the run, so attempts that end in an error use up the limit of eight too.
      ++ran;
      auto out = model->run({random_tensor({1, 3, 32, 32}, static_cast<uint32_t>(round))});
      if (!out) {
        EXPECT_FALSE(out.error().empty());
      }
    }
  }
  // Each round must end as loaded or refused. The next check makes sure that the mutations damaged
  // at least one file enough to be noticed.
  EXPECT_EQ(loaded + refused, 300);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace tolvo::nn::testing
