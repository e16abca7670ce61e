// Element-wise functions of one input, and the pass-through operators.
#include <algorithm>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/eltwise.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {

// Plans a node as a chain of element-wise functions: its own, if it has one, then those fused into
// it. Fast mode turns the chain into oneDNN primitives linked by temporaries; otherwise one loop
// copies the input and applies the chain in place. Identity and Dropout have no function of their
// own.
Result<void, std::string> plan_unary(PlanBuilder& b, const Node& node) {
  auto x = b.input(node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  const bool pass_through = node.op == "Identity" || node.op == "Dropout";
  // Comes before the float check, so known integer tensors can pass through too.
  if (pass_through && b.known(*x)) {
    b.set_known(*out, *b.known(*x));
    return Ok{};
  }
  if (b.value(*x).dtype != DType::f32) return Err{node.label() + ": input must be a float tensor"};

  std::vector<EltwiseOp> ops;
  // An internal node has no function of its own either; its work is all in post_ops.
  if (!pass_through && !node.internal) {
    auto op = eltwise_of(node, b.graph());
    if (!op) return Err{op.error()};
    if (!*op) return Err{"operator '" + node.op + "' is not an element-wise function"};
    ops.push_back(**op);
  }
  ops.insert(ops.end(), node.post_ops.begin(), node.post_ops.end());
  const Shape shape = b.shape(*x);

  if (b.mode() == KernelMode::fast && b.is_runtime(*x)) {
    const dnnl::memory::desc desc = b.value(*x).desc;
    std::vector<DnnlEltwise> chain;
    for (const EltwiseOp& op : ops)
      for (const DnnlEltwise& e : dnnl_eltwise(op)) chain.push_back(e);
    // With nothing to apply, 1 * x + 0 still serves as the copy that fills the output.
    if (chain.empty()) chain.push_back({dnnl::algorithm::eltwise_linear, 1.0f, 0.0f});
    int current = *x;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      // Only the last link writes the node's output: three links run x, temporary, temporary, out.
      // new_runtime declares its own value, so define_runtime is needed for the output alone.
      int dst = i + 1 == chain.size() ? *out : b.new_runtime(shape, desc);
      if (dst == *out) b.define_runtime(dst, shape, desc);
      dnnl::eltwise_forward::desc d(dnnl::prop_kind::forward_inference, chain[i].algorithm, desc, chain[i].alpha, chain[i].beta);
      dnnl::eltwise_forward::primitive_desc pd(d, b.engine());
      b.add_primitive(dnnl::eltwise_forward(pd), {{DNNL_ARG_SRC, current}, {DNNL_ARG_DST, dst}}, {current}, {dst});
      current = dst;
    }
    return Ok{};
  }
  const int64_t count = element_count(shape);
  b.add_naive({*x}, {{*out, shape}}, [ops, count](std::span<const float* const> in, std::span<float* const> o) {
    std::copy(in[0], in[0] + count, o[0]);
    apply_eltwise_all(ops, o[0], count);
  });
  return Ok{};
}

}  // namespace tolvo::nn::detail
