// ReduceMean over a set of axes.
#include <set>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {

// Plans a mean over chosen axes as a single plain loop. Axes, output shape and divisor are settled
// while planning; the kernel then adds every input element into its output cell and divides at the
// end. The axes come from input 1 when the opset is 18 or later and that input is given, otherwise
// from the attribute.
Result<void, std::string> plan_reduce(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  const Shape in = b.shape(*x);
  const int64_t rank = static_cast<int64_t>(in.size());
  auto keep = node.int_attr("keepdims", 1);
  if (!keep) return Err{keep.error()};
  std::vector<int64_t> raw_axes;
  if (b.graph().opset >= 18 && node.input(1) >= 0) {
    auto t = known_input(b, node, 1);
    if (!t) return Err{t.error()};
    raw_axes = (*t)->as_ints();
  } else {
    auto a = node.ints_attr("axes", {});
    if (!a) return Err{a.error()};
    raw_axes = *a;
  }
  std::set<int64_t> axes;
  for (int64_t a : raw_axes) {
    auto axis = normalize_axis(a, rank);
    if (!axis) return Err{node.label() + ": " + axis.error()};
    axes.insert(*axis);
  }
  // No axes given means all of them, so a [2, 3] input averages its 6 elements into one cell.
  if (axes.empty())
    for (int64_t d = 0; d < rank; ++d) axes.insert(d);
  // kept_shape has a 1 for each reduced axis whatever keepdims says, so it lines up with the input
  // axis by axis; shape is what the output declares. Both hold the same number of elements.
  Shape shape, kept_shape;
  for (int64_t d = 0; d < rank; ++d) {
    const bool reduced = axes.count(d) > 0;
    kept_shape.push_back(reduced ? 1 : in[d]);
    if (!reduced) shape.push_back(in[d]);
    else if (*keep) shape.push_back(1);
  }
  int64_t cells = 1;
  for (int64_t a : axes) cells *= in[a];
  // Without this check, a zero-sized reduced axis would end in a division by zero.
  if (cells == 0) return Err{node.label() + ": reducing an empty tensor"};
  b.add_naive({*x}, {{*out, shape}}, [in, kept_shape, cells](std::span<const float* const> i, std::span<float* const> o) {
    const int64_t out_count = element_count(kept_shape), count = element_count(in);
    const auto strides = broadcast_strides(kept_shape, in);
    std::fill(o[0], o[0] + out_count, 0.0f);
    std::vector<int64_t> index(in.size(), 0);
    int64_t at = 0;
    for (int64_t k = 0; k < count; ++k) {
      o[0][at] += i[0][k];
      // Counts the index up with the last axis fastest. On a wrap, the axis gives back its whole
      // contribution to `at` before the carry moves left: with strides 1, 0 on a [2, 3] input,
      // `at` stays 0 for three elements, then becomes 1.
      for (std::size_t d = in.size(); d-- > 0;) {
        at += strides[d];
        if (++index[d] < in[d]) break;
        at -= strides[d] * in[d];
        index[d] = 0;
      }
    }
    for (int64_t k = 0; k < out_count; ++k) o[0][k] /= static_cast<float>(cells);
  });
  return Ok{};
}

}  // namespace tolvo::nn::detail
