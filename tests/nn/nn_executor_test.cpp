// Plans are cached per input shape (the few most recently used), and one model serves several threads at once.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/nn/executor.hpp"
#include "platform/nn/graph_rewrite.hpp"
#include "platform/nn/limits.hpp"
#include "platform/nn/onnx_reader.hpp"
#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/onnx_builder.hpp"

namespace tolvo::nn::testing {
namespace {

std::vector<std::byte> small_conv_model() {
  OnnxBuilder m;
  m.input("x", {1, 4, 6, -1})
      .weights("w", {8, 4, 3, 3}, random_values(288, 51))
      .node("Conv", {"x", "w"}, {"c"}, {ints_attr("pads", {1, 1, 1, 1})})
      .node("Relu", {"c"}, {"y"})
      .output("y");
  return m.bytes();
}

detail::Executor fast_executor(const std::vector<std::byte>& bytes) {
  auto graph = detail::read_onnx(bytes);
  EXPECT_TRUE(graph) << graph.error();
  return detail::Executor(detail::rewrite_for_fast_kernels(std::move(*graph)), detail::KernelMode::fast);
}

std::vector<Shape> width_shape(int64_t width) { return {{1, 4, 6, width}}; }

TEST(PlanCache, ReusesPlansPerShapeAndKeepsAFew) {
  detail::Executor executor = fast_executor(small_conv_model());
  for (int64_t w : {5, 6, 5, 6, 5}) ASSERT_TRUE(executor.run({random_tensor({1, 4, 6, w}, 1)}));
  EXPECT_EQ(executor.cached_plans(), 2u);
  // Each plan holds its working buffers: a reader whose widths vary per capture must not keep one per width.
  for (int64_t w = 10; w < 40; ++w) ASSERT_TRUE(executor.run({random_tensor({1, 4, 6, w}, 1)}));
  EXPECT_EQ(executor.cached_plans(), limits::cached_plans);
  // Nor oneDNN the kernels of every plan it ever made.
  if (std::getenv("ONEDNN_PRIMITIVE_CACHE_CAPACITY") == nullptr) {
    EXPECT_EQ(dnnl::get_primitive_cache_capacity(), limits::spare_kernels);
  }
  // An evicted size is planned again and still gives the same answer.
  const Tensor x = random_tensor({1, 4, 6, 5}, 2);
  auto again = executor.run({x});
  auto reference = Model::load_bytes(small_conv_model(), {.reference_kernels = true});
  ASSERT_TRUE(again && reference);
  auto expected = reference->run({x});
  ASSERT_TRUE(expected);
  EXPECT_LE(max_abs_diff((*again)[0], (*expected)[0]), 1e-5f);
}

// Runs of one model never overlap, so its plans share one block for their values, sized by the largest.
TEST(PlanCache, PlansShareTheBytesForTheirValues) {
  detail::Executor widest = fast_executor(small_conv_model());
  ASSERT_TRUE(widest.run({random_tensor({1, 4, 6, 40}, 1)}));
  detail::Executor executor = fast_executor(small_conv_model());
  for (int64_t w = 40; w > 40 - static_cast<int64_t>(limits::cached_plans); --w) {
    ASSERT_TRUE(executor.run({random_tensor({1, 4, 6, w}, 1)}));
  }
  EXPECT_GT(widest.working_bytes(), 0u);
  EXPECT_EQ(executor.working_bytes(), widest.working_bytes());
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Between captures the working memory goes back to the system, and the next run gives the same answer.
TEST(PlanRun, ReleasedWorkingMemoryLeavesAndComesBack) {
  detail::Executor executor = fast_executor(small_conv_model());
  const Tensor x = random_tensor({1, 4, 6, 100000}, 4);
  auto first = executor.run({x});
  ASSERT_TRUE(first) << first.error();
  const std::size_t working = executor.working_bytes();
  ASSERT_GT(working, 16u << 20);
  const std::size_t before = resident_bytes();
  executor.release_working_memory();
  const std::size_t after = resident_bytes();
  EXPECT_GE(before - std::min(before, after), working * 8 / 10) << "resident " << before << " -> " << after;
  auto again = executor.run({x});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ((*again)[0].data, (*first)[0].data);
}

TEST(PlanCache, EvictsTheLeastRecentlyUsedSizeAndReplansItTheSame) {
  detail::Executor executor = fast_executor(small_conv_model());
  const auto cap = static_cast<int64_t>(limits::cached_plans);
  const int64_t first_width = 7, newest_width = first_width + cap;
  std::vector<Tensor> inputs, first;
  for (int64_t w = first_width; w < newest_width; ++w) {
    inputs.push_back(random_tensor({1, 4, 6, w}, 80 + static_cast<int>(w)));
    auto out = executor.run({inputs.back()});
    ASSERT_TRUE(out) << out.error();
    first.push_back((*out)[0]);
  }
  ASSERT_TRUE(executor.run({inputs[0]}));  // the first width used again: the second is now the least recent
  ASSERT_TRUE(executor.run({random_tensor({1, 4, 6, newest_width}, 3)}));
  EXPECT_EQ(executor.cached_plans(), limits::cached_plans);
  EXPECT_FALSE(executor.has_plan(width_shape(first_width + 1)));
  EXPECT_TRUE(executor.has_plan(width_shape(first_width)));
  for (int64_t w = first_width + 2; w <= newest_width; ++w) EXPECT_TRUE(executor.has_plan(width_shape(w))) << "width " << w;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto out = executor.run({inputs[i]});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ((*out)[0].data, first[i].data) << "input " << i;
  }
}

// Kernels read an input where the caller keeps it; a plain loop reading the same input gets a copy. Each run
// at a cached size must see its own data, and leave the caller's untouched.
TEST(PlanRun, ReadsEachRunsOwnInputsAtACachedSize) {
  OnnxBuilder m;
  m.input("x", {1, 4, 6, -1})
      .weights("w", {8, 4, 3, 3}, random_values(288, 51))
      .node("Conv", {"x", "w"}, {"c"}, {ints_attr("pads", {1, 1, 1, 1})})
      .node("Relu", {"c"}, {"y"})
      .node("ReduceMean", {"x"}, {"mean"}, {ints_attr("axes", {-1})})
      .output("y")
      .output("mean");
  auto fast = Model::load_bytes(m.bytes());
  auto reference = Model::load_bytes(m.bytes(), {.reference_kernels = true});
  ASSERT_TRUE(fast && reference);
  for (int round = 0; round < 3; ++round) {
    const Tensor x = random_tensor({1, 4, 6, 7}, 70 + round);
    const Tensor kept = x;
    auto got = fast->run({x});
    auto expected = reference->run({x});
    ASSERT_TRUE(got && expected);
    for (std::size_t out = 0; out < 2; ++out) EXPECT_LE(max_abs_diff((*got)[out], (*expected)[out]), 1e-5f) << round;
    EXPECT_EQ(x.data, kept.data);
  }
}

// Weights converted for the kernels drop their decoded values; a plan for a new size that reads those values (here
// to transpose them for a second kernel) gets them back from the converted copy, and computes what a fresh
// executor computes at that size.
TEST(ConvertedWeights, DropTheirDecodedValuesAndRestoreThemForANewSize) {
  OnnxBuilder matmul;
  matmul.input("x", {1, -1, 4})
      .weights("w", {4, 4}, random_values(16, 52))
      .node("MatMul", {"x", "w"}, {"a"})
      .node("Transpose", {"w"}, {"wt"}, {ints_attr("perm", {1, 0})})
      .node("MatMul", {"x", "wt"}, {"b"})
      .output("a")
      .output("b");
  OnnxBuilder conv;
  conv.input("x", {1, 4, 6, -1})
      .weights("w", {8, 4, 3, 3}, random_values(288, 53))
      .node("Conv", {"x", "w"}, {"c"}, {ints_attr("pads", {1, 1, 1, 1})})
      .node("Transpose", {"w"}, {"wt"}, {ints_attr("perm", {1, 0, 2, 3})})
      .node("Conv", {"c", "wt"}, {"y"}, {ints_attr("pads", {1, 1, 1, 1})})
      .output("y");
  struct Case {
    const char* name;
    std::vector<std::byte> model;
    std::function<Shape(int64_t)> input_shape;
  };
  const Case cases[] = {
      {"a MatMul's weights, also transposed", matmul.bytes(), [](int64_t w) { return Shape{1, w, 4}; }},
      {"a convolution's weights in a blocked layout, also transposed", conv.bytes(), [](int64_t w) { return Shape{1, 4, 6, w}; }},
  };
  for (const Case& c : cases) {
    detail::Executor executor = fast_executor(c.model);
    const std::size_t decoded = executor.graph().constant_bytes();
    ASSERT_TRUE(executor.run({random_tensor(c.input_shape(5), 5)})) << c.name;
    EXPECT_LT(executor.graph().constant_bytes(), decoded) << c.name;
    const Tensor x = random_tensor(c.input_shape(9), 9);
    auto after = executor.run({x});
    auto fresh = fast_executor(c.model).run({x});
    ASSERT_TRUE(after && fresh) << c.name;
    ASSERT_EQ(after->size(), fresh->size()) << c.name;
    for (std::size_t out = 0; out < after->size(); ++out) EXPECT_EQ((*after)[out].data, (*fresh)[out].data) << c.name << " output " << out;
  }
}

TEST(Model, RunsFromSeveralThreadsAtOnce) {
  auto model = Model::load_bytes(small_conv_model());
  ASSERT_TRUE(model) << model.error();
  const Model shared = *model;  // copies share one network
  std::vector<Tensor> inputs, expected;
  for (int i = 0; i < 4; ++i) {
    inputs.push_back(random_tensor({1, 4, 6, 5 + i}, 60 + i));
    auto out = model->run({inputs.back()});
    ASSERT_TRUE(out);
    expected.push_back((*out)[0]);
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const int which = (t + round) % 4;
        auto out = (t % 2 ? shared : *model).run({inputs[which]});
        if (!out || (*out)[0].data != expected[which].data) ++mismatches[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace tolvo::nn::testing
