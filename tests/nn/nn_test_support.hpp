// Helpers shared by the executor tests: deterministic data and fast-versus-reference runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/nn/model.hpp"

namespace tolvo::nn::testing {

std::vector<float> random_values(std::size_t count, uint32_t seed, float low = -1.0f, float high = 1.0f);
Tensor random_tensor(std::vector<int64_t> shape, uint32_t seed);
float max_abs_diff(const Tensor& a, const Tensor& b);
float max_abs(const Tensor& t);

// Runs the model's single input through the oneDNN path and the plain reference path.
struct BothOutputs {
  std::string error;  // empty when both ran
  Tensor fast;
  Tensor reference;
};
BothOutputs run_both(std::span<const std::byte> model, const Tensor& input);

}  // namespace tolvo::nn::testing
