/*
 * Maps operator names to planning functions through one constant table. is_supported_operator
 * answers whether a model may use a name, and plan_node finds the node's planner, runs it and
 * checks that its outputs exist. Both search the table from the top, so the first matching row
 * counts.
 */
#include "platform/nn/ops/registry.hpp"

#include <array>
#include <utility>

namespace tolvo::nn::detail {
namespace {

using PlanFn = Result<void, std::string> (*)(PlanBuilder&, const Node&);

// The size must follow the number of rows: too small fails to compile, too large leaves rows with
// an empty name and a null planner. Constant counts as supported but has no planner, so plan_node
// refuses it.
constexpr std::array<std::pair<std::string_view, PlanFn>, 41> operators{{
    {"Conv", plan_conv},
    {"ConvTranspose", plan_conv},
    {"MatMul", plan_matmul},
    {"GlobalAveragePool", plan_pool},
    {"GlobalMaxPool", plan_pool},
    {"AveragePool", plan_pool},
    {"MaxPool", plan_pool},
    {"ReduceMean", plan_reduce},
    {"Relu", plan_unary},
    {"LeakyRelu", plan_unary},
    {"Sigmoid", plan_unary},
    {"HardSigmoid", plan_unary},
    {"HardSwish", plan_unary},
    {"Tanh", plan_unary},
    {"Clip", plan_unary},
    {"Sqrt", plan_unary},
    {"Exp", plan_unary},
    {"Abs", plan_unary},
    {"Identity", plan_unary},
    {"Add", plan_binary},
    {"Sub", plan_binary},
    {"Mul", plan_binary},
    {"Div", plan_binary},
    {"Pow", plan_binary},
    {"BatchNormalization", plan_batch_norm},
    {"Softmax", plan_softmax},
    {"Resize", plan_resize},
    {"Upsample", plan_resize},
    {"Concat", plan_concat},
    {"Shape", plan_shape_op},
    {"Cast", plan_shape_op},
    {"Reshape", plan_shape_op},
    {"Flatten", plan_shape_op},
    {"Squeeze", plan_shape_op},
    {"Unsqueeze", plan_shape_op},
    {"Transpose", plan_layout_op},
    {"Slice", plan_layout_op},
    {"Gather", plan_layout_op},
    {"Constant", nullptr},
    {"Dropout", plan_unary},
    {"Eltwise", plan_unary},  // internal: the activations fused out of several nodes
}};

}  // namespace

bool is_supported_operator(std::string_view op) {
  if (op == "Eltwise") return false;  // ours; a file cannot name it
  for (const auto& [name, fn] : operators)
    if (name == op) return true;
  return false;
}

Result<void, std::string> plan_node(PlanBuilder& builder, const Node& node) {
  for (const auto& [name, fn] : operators)
    if (name == node.op && fn) {
      auto r = fn(builder, node);
      if (!r) return r;
      // Negative ids mark outputs the node leaves out. plan_unary defines one output, so a Dropout
      // node naming a second, undefined one stops here rather than leaving later nodes without
      // data.
      for (int out : node.outputs)
        if (out >= 0 && !builder.value(out).defined) return Err{node.label() + ": an output was not produced"};
      return Ok{};
    }
  return Err{"operator '" + node.op + "' is not supported"};
}

}  // namespace tolvo::nn::detail
