// Softmax; before opset 13 it normalises over all axes from `axis` on, later over `axis` alone.
#include <algorithm>
#include <cmath>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {

// Plans softmax by viewing the tensor as three nested extents and normalising the middle one.
// Run-time data in fast mode goes to oneDNN when the softmax covers a single axis; other cases use
// a plain loop over the same extents.
Result<void, std::string> plan_softmax(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  const bool flattening = b.graph().opset < 13;
  const Shape shape = b.shape(*x);
  const int64_t rank = static_cast<int64_t>(shape.size());
  auto raw_axis = node.int_attr("axis", flattening ? 1 : -1);
  if (!raw_axis) return Err{raw_axis.error()};
  // A scalar is checked as if it had one axis, and all three extents stay 1.
  auto axis = normalize_axis(*raw_axis, std::max<int64_t>(rank, 1));
  if (!axis) return Err{node.label() + ": " + axis.error()};

  // The data as [outer, length, inner] with softmax along the middle.
  int64_t outer = 1, length = 1, inner = 1;
  // For [2, 3, 4] and axis 1, the flattening form gives 2, 12, 1 and the later form 2, 3, 4.
  for (int64_t d = 0; d < rank; ++d) {
    if (d < *axis) outer *= shape[d];
    else if (d == *axis || flattening) length *= shape[d];
    else inner *= shape[d];
  }
  // Flattening from the last axis on covers just that axis, so both forms agree there.
  const bool single_axis = !flattening || *axis == rank - 1;
  if (b.mode() == KernelMode::fast && b.is_runtime(*x) && single_axis && rank > 0 && length > 0) {
    // The primitive is built for the plain layout, so the input must be brought into it first;
    // this may add a reorder step.
    const int src = b.plain(*x);
    const dnnl::memory::desc desc = plain_desc(shape);
    dnnl::softmax_forward::desc d(dnnl::prop_kind::forward_inference, desc, static_cast<int>(*axis));
    dnnl::softmax_forward::primitive_desc pd(d, b.engine());
    b.define_runtime(*out, shape, desc);
    b.add_primitive(dnnl::softmax_forward(pd), {{DNNL_ARG_SRC, src}, {DNNL_ARG_DST, *out}}, {src}, {*out});
    return Ok{};
  }
  b.add_naive({*x}, {{*out, shape}}, [outer, length, inner](std::span<const float* const> in, std::span<float* const> o) {
    for (int64_t p = 0; p < outer; ++p)
      for (int64_t q = 0; q < inner; ++q) {
        const float* src = in[0] + p * length * inner + q;
        float* dst = o[0] + p * length * inner + q;
        float top = -INFINITY;
        // Subtracting the largest value keeps exp at 1 or below: two inputs of 1000 give 0.5 each
        // instead of infinity over infinity.
        for (int64_t i = 0; i < length; ++i) top = std::max(top, src[i * inner]);
        float sum = 0;
        for (int64_t i = 0; i < length; ++i) sum += dst[i * inner] = std::exp(src[i * inner] - top);
        for (int64_t i = 0; i < length; ++i) dst[i * inner] /= sum;
      }
  });
  return Ok{};
}

}  // namespace tolvo::nn::detail
