// Small helpers shared by the operator planning functions.
#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"
#include "platform/nn/plan.hpp"

namespace tolvo::nn::detail {

// The node's output `index`, which the model must name.
Result<int, std::string> output_of(const Node& node, std::size_t index = 0);
// The input must hold floats.
Result<int, std::string> float_input(const PlanBuilder& b, const Node& node, std::size_t index);
// The input must be known before the run (a constant or computed from shapes).
Result<const HostTensor*, std::string> known_input(const PlanBuilder& b, const Node& node, std::size_t index);

}  // namespace tolvo::nn::detail
