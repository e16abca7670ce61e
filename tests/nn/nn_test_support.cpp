/*
 * Makes repeatable test data from a seed and measures how far two tensors lie apart. run_both
 * loads one model twice, with default and with reference kernels, gives both the same input and
 * keeps the first output of each. Failures to load or run come back as text in error, with both
 * tensors left empty, so callers check error before comparing.
 */
#include "tests/nn/nn_test_support.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace tolvo::nn::testing {

std::vector<float> random_values(std::size_t count, uint32_t seed, float low, float high) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(low, high);
  std::vector<float> values(count);
  for (float& v : values) v = dist(rng);
  return values;
}

Tensor random_tensor(std::vector<int64_t> shape, uint32_t seed) {
  std::size_t count = 1;
  for (int64_t d : shape) count *= static_cast<std::size_t>(d);
  return Tensor{std::move(shape), random_values(count, seed)};
}

float max_abs_diff(const Tensor& a, const Tensor& b) {
  // Infinity fails any finite tolerance, so callers need no separate shape check.
  if (a.shape != b.shape || a.data.size() != b.data.size()) return INFINITY;
  float m = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) {
    const float d = std::fabs(a.data[i] - b.data[i]);
    // The negated comparison is also true for NaN, which a plain maximum could silently drop. NaN
    // is recorded as infinity, and no later value can lower it.
    if (!(d <= m)) m = std::isnan(d) ? INFINITY : d;
  }
  return m;
}

float max_abs(const Tensor& t) {
  float m = 0;
  for (float v : t.data) m = std::max(m, std::fabs(v));
  return m;
}

BothOutputs run_both(std::span<const std::byte> model, const Tensor& input) {
  BothOutputs out;
  auto failed = [](std::string text) {
    BothOutputs o;
    o.error = std::move(text);
    return o;
  };
  auto fast = Model::load_bytes(model);
  auto reference = Model::load_bytes(model, {.reference_kernels = true});
  if (!fast) return failed("fast load: " + fast.error());
  if (!reference) return failed("reference load: " + reference.error());
  auto a = fast->run({input});
  auto b = reference->run({input});
  if (!a) return failed("fast run: " + a.error());
  if (!b) return failed("reference run: " + b.error());
  out.fast = std::move((*a)[0]);
  out.reference = std::move((*b)[0]);
  return out;
}

}  // namespace tolvo::nn::testing
