// The operators the executor runs, and the dispatch from a node to its planning function.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"
#include "platform/nn/plan.hpp"

namespace tolvo::nn::detail {

// Declares the name check, the dispatcher and the planners its table points to. Each planner takes
// the builder and a node, adds steps or known values to the builder, and reports failure as text.
bool is_supported_operator(std::string_view op);
// Fails for an unknown operator, when the planner fails, or when a named output is still undefined
// afterwards.
Result<void, std::string> plan_node(PlanBuilder& builder, const Node& node);

// One planning function per operator family.
Result<void, std::string> plan_conv(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_matmul(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_pool(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_reduce(PlanBuilder& b, const Node& node);
// Also takes Identity, Dropout and the internal Eltwise nodes.
Result<void, std::string> plan_unary(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_binary(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_batch_norm(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_softmax(PlanBuilder& b, const Node& node);
// Covers Upsample as well, with its modes fixed.
Result<void, std::string> plan_resize(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_concat(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_shape_op(PlanBuilder& b, const Node& node);
Result<void, std::string> plan_layout_op(PlanBuilder& b, const Node& node);

}  // namespace tolvo::nn::detail
