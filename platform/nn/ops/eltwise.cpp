/*
 * Evaluates element-wise functions in two ways, as scalar formulas and as oneDNN steps, and
 * recognises the ONNX nodes that compute them. eltwise_of produces an EltwiseOp, which either
 * apply_eltwise or dnnl_eltwise then interprets. Both switches must give alpha and beta the same
 * meaning for a kind, or the plain and oneDNN results drift apart.
 */
#include "platform/nn/ops/eltwise.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvo::nn::detail {

float apply_eltwise(const EltwiseOp& op, float x) {
  switch (op.kind) {
    case Eltwise::relu: return x > 0 ? x : 0.0f;
    case Eltwise::leaky_relu: return x > 0 ? x : op.alpha * x;
    case Eltwise::sigmoid: return 1.0f / (1.0f + std::exp(-x));
    // With alpha 0.2 and beta 0.5, x = 1 gives 0.7, while x = 3 gives 1.1 and is cut to 1.
    case Eltwise::hard_sigmoid: return std::clamp(op.alpha * x + op.beta, 0.0f, 1.0f);
    case Eltwise::hard_swish: return x * std::clamp(x / 6.0f + 0.5f, 0.0f, 1.0f);
    // Equals x times the sigmoid of alpha * x.
    case Eltwise::swish: return x / (1.0f + std::exp(-op.alpha * x));
    case Eltwise::tanh: return std::tanh(x);
    // The lower bound is applied first, so the upper bound wins if they cross: bounds 5 and 3 give
    // 3 for any ordinary x. std::clamp would be undefined for such bounds.
    case Eltwise::clip: return std::min(std::max(x, op.alpha), op.beta);
    case Eltwise::sqrt: return std::sqrt(x);
    case Eltwise::exp: return std::exp(x);
    case Eltwise::abs: return std::fabs(x);
    case Eltwise::linear: return op.alpha * x + op.beta;
    case Eltwise::pow: return op.alpha * std::pow(x, op.beta);
  }
  return x;
}

// Works in place and finishes one op over the whole buffer before the next, so list order decides
// the result.
void apply_eltwise_all(const std::vector<EltwiseOp>& ops, float* data, int64_t count) {
  for (const EltwiseOp& op : ops)
    for (int64_t i = 0; i < count; ++i) data[i] = apply_eltwise(op, data[i]);
}

std::vector<DnnlEltwise> dnnl_eltwise(const EltwiseOp& op) {
  using A = dnnl::algorithm;
  switch (op.kind) {
    case Eltwise::relu: return {{A::eltwise_relu, 0, 0}};
    // oneDNN's relu takes the slope for negative inputs as alpha; the plain relu above passes 0.
    case Eltwise::leaky_relu: return {{A::eltwise_relu, op.alpha, 0}};
    case Eltwise::sigmoid: return {{A::eltwise_logistic, 0, 0}};
    // The one kind that needs two steps: the linear map, then the cut to 0..1, in that order.
    case Eltwise::hard_sigmoid: return {{A::eltwise_linear, op.alpha, op.beta}, {A::eltwise_clip, 0, 1}};
    case Eltwise::hard_swish: return {{A::eltwise_hardswish, 0, 0}};
    case Eltwise::swish: return {{A::eltwise_swish, op.alpha, 0}};
    case Eltwise::tanh: return {{A::eltwise_tanh, 0, 0}};
    case Eltwise::clip: return {{A::eltwise_clip, op.alpha, op.beta}};
    case Eltwise::sqrt: return {{A::eltwise_sqrt, 0, 0}};
    case Eltwise::exp: return {{A::eltwise_exp, 0, 0}};
    case Eltwise::abs: return {{A::eltwise_abs, 0, 0}};
    case Eltwise::linear: return {{A::eltwise_linear, op.alpha, op.beta}};
    case Eltwise::pow: return {{A::eltwise_pow, op.alpha, op.beta}};
  }
  return {};
}

dnnl::post_ops dnnl_post_ops(const std::vector<EltwiseOp>& ops) {
  dnnl::post_ops post;
  for (const EltwiseOp& op : ops)
    for (const DnnlEltwise& e : dnnl_eltwise(op)) post.append_eltwise(1.0f, e.algorithm, e.alpha, e.beta);
  return post;
}

namespace {

// Returns the fallback when the optional input is omitted. The check is on the number of values,
// not the rank, so a scalar and a one-element vector both pass.
Result<float, std::string> scalar_input(const Node& node, const Graph& graph, std::size_t index, float fallback) {
  int id = node.input(index);
  if (id < 0) return fallback;
  const HostTensor* t = graph.constant(id);
  if (!t) return Err{node.label() + ": input " + std::to_string(index) + " must be a constant"};
  std::vector<float> values = t->as_floats();
  if (values.size() != 1) return Err{node.label() + ": input " + std::to_string(index) + " must hold one value"};
  return values[0];
}

}  // namespace

// Has three outcomes: an op, an empty optional for a node that is not handled here, and an error
// for a recognised node with unusable parameters.
Result<std::optional<EltwiseOp>, std::string> eltwise_of(const Node& node, const Graph& graph) {
  const std::string& op = node.op;
  auto simple = [](Eltwise kind, float alpha = 0, float beta = 0) -> std::optional<EltwiseOp> {
    return EltwiseOp{kind, alpha, beta};
  };
  if (node.internal) return std::optional<EltwiseOp>{};  // internal element-wise nodes carry their op in post_ops
  if (op == "Relu") return simple(Eltwise::relu);
  if (op == "Sigmoid") return simple(Eltwise::sigmoid);
  if (op == "Tanh") return simple(Eltwise::tanh);
  if (op == "Sqrt") return simple(Eltwise::sqrt);
  if (op == "Exp") return simple(Eltwise::exp);
  if (op == "Abs") return simple(Eltwise::abs);
  if (op == "HardSwish") return simple(Eltwise::hard_swish);
  if (op == "LeakyRelu") {
    auto alpha = node.float_attr("alpha", 0.01f);
    if (!alpha) return Err{alpha.error()};
    return simple(Eltwise::leaky_relu, *alpha);
  }
  if (op == "HardSigmoid") {
    auto alpha = node.float_attr("alpha", 0.2f);
    auto beta = node.float_attr("beta", 0.5f);
    if (!alpha) return Err{alpha.error()};
    if (!beta) return Err{beta.error()};
    return simple(Eltwise::hard_sigmoid, *alpha, *beta);
  }
  if (op == "Clip") {
    const float inf = std::numeric_limits<float>::infinity();
    float lo = -inf, hi = inf;
    // Clip takes its bounds from attributes before opset 11 and from optional inputs since then.
    // Infinite defaults leave an omitted side open.
    if (graph.opset < 11) {
      auto a = node.float_attr("min", -inf);
      auto b = node.float_attr("max", inf);
      if (!a) return Err{a.error()};
      if (!b) return Err{b.error()};
      lo = *a, hi = *b;
    } else {
      auto a = scalar_input(node, graph, 1, -inf);
      auto b = scalar_input(node, graph, 2, inf);
      if (!a) return Err{a.error()};
      if (!b) return Err{b.error()};
      lo = *a, hi = *b;
    }
    return simple(Eltwise::clip, lo, hi);
  }
  return std::optional<EltwiseOp>{};
}

}  // namespace tolvo::nn::detail
