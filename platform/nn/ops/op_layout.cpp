// Operators that reorder or select elements: Transpose, Slice, Gather.
#include <algorithm>
#include <limits>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"
#include "platform/nn/ops/reshape_data.hpp"

namespace tolvo::nn::detail {
namespace {

// Row-major strides in elements: [2,3,4] gives [12,4,1]. Ranks 0 and 1 skip the loop.
std::vector<int64_t> strides_of(const Shape& shape) {
  std::vector<int64_t> s(shape.size(), 1);
  for (std::size_t d = shape.size(); d-- > 1;) s[d - 1] = s[d] * shape[d];
  return s;
}

// For every output element, the input offset given per-axis offset tables.
std::vector<int64_t> offsets(const Shape& out, const std::vector<std::vector<int64_t>>& axis_offsets) {
  const int64_t count = element_count(out);
  std::vector<int64_t> table(static_cast<std::size_t>(count));
  std::vector<int64_t> index(out.size(), 0);
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = 0;
    for (std::size_t d = 0; d < out.size(); ++d) at += axis_offsets[d][index[d]];
    table[i] = at;
    // Advances the index like an odometer with the last axis fastest, matching row-major output
    // order. For out = [2,3], index [0,2] becomes [1,0]. After the final element all digits wrap
    // to 0, which nothing reads.
    for (std::size_t d = out.size(); d-- > 0;) {
      if (++index[d] < out[d]) break;
      index[d] = 0;
    }
  }
  return table;
}

// Output axis d walks input axis perm[d] using that axis's input stride. For [2,3] with perm
// [1,0], the axis tables are {0,1,2} and {0,3}, and the combined table is 0,3,1,4,2,5 for an
// output of [3,2].
Result<void, std::string> plan_transpose(PlanBuilder& b, const Node& node, int x, int out) {
  const Shape& in = b.shape(x);
  // Without a perm attribute the axes are reversed, so rank 3 uses 2,1,0.
  std::vector<int64_t> reversed(in.size());
  for (std::size_t d = 0; d < in.size(); ++d) reversed[d] = static_cast<int64_t>(in.size() - 1 - d);
  auto perm = node.ints_attr("perm", reversed);
  if (!perm) return Err{perm.error()};
  // Once sorted, a permutation reads 0, 1, 2 and so on, so a duplicate, negative or too large
  // entry shows up as a mismatch. [0,0] fails at position 1. A copy is sorted because the original
  // order is still needed.
  std::vector<int64_t> sorted = *perm;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t d = 0; d < sorted.size(); ++d)
    if (sorted.size() != in.size() || sorted[d] != static_cast<int64_t>(d))
      return Err{node.label() + ": 'perm' is not a permutation of the " + std::to_string(in.size()) + " axes"};
  const auto in_strides = strides_of(in);
  Shape shape;
  std::vector<std::vector<int64_t>> axis_offsets;
  for (int64_t p : *perm) {
    shape.push_back(in[p]);
    std::vector<int64_t> o;
    for (int64_t i = 0; i < in[p]; ++i) o.push_back(i * in_strides[p]);
    axis_offsets.push_back(std::move(o));
  }
  plan_gather_table(b, x, out, shape, offsets(shape, axis_offsets));
  return Ok{};
}

// Fetches one integer list from an attribute or from an input, as from_inputs says. An omitted
// input yields the fallback, while one that is present must be known during planning and must not
// be float.
Result<std::vector<int64_t>, std::string> int_list(const PlanBuilder& b, const Node& node, std::size_t input, const char* attr,
                                                   bool from_inputs, std::vector<int64_t> fallback) {
  if (!from_inputs) return node.ints_attr(attr, std::move(fallback));
  if (node.input(input) < 0) return fallback;
  auto t = known_input(b, node, input);
  if (!t) return Err{t.error()};
  if ((*t)->is_float()) return Err{node.label() + ": '" + attr + "' must be integers"};
  return (*t)->ints;
}

// Reduces the slice to a first index, a step and a length per input axis. Axes that are not named
// keep first 0, step 1 and their full length.
Result<void, std::string> plan_slice(PlanBuilder& b, const Node& node, int x, int out) {
  const Shape& in = b.shape(x);
  const int64_t rank = static_cast<int64_t>(in.size());
  const bool from_inputs = b.graph().opset >= 10;
  std::vector<int64_t> all_axes(in.size());
  for (int64_t d = 0; d < rank; ++d) all_axes[d] = d;
  auto starts = int_list(b, node, 1, "starts", from_inputs, {});
  auto ends = int_list(b, node, 2, "ends", from_inputs, {});
  if (!starts) return Err{starts.error()};
  if (!ends) return Err{ends.error()};
  // Defaults to the leading axes, one per start, so starts must have been checked before this
  // line. The min keeps the iterator inside all_axes when there are more starts than axes; the
  // length comparison below then rejects the node.
  auto axes = int_list(b, node, 3, "axes", from_inputs, std::vector<int64_t>(all_axes.begin(), all_axes.begin() + std::min<std::size_t>(starts->size(), all_axes.size())));
  auto steps = int_list(b, node, 4, "steps", from_inputs, std::vector<int64_t>(starts->size(), 1));
  if (!axes) return Err{axes.error()};
  if (!steps) return Err{steps.error()};
  if (starts->size() != ends->size() || axes->size() != starts->size() || steps->size() != starts->size())
    return Err{node.label() + ": starts, ends, axes and steps differ in length"};
  std::vector<int64_t> first(in.size(), 0), step(in.size(), 1);
  Shape shape = in;
  std::vector<bool> seen(in.size(), false);
  for (std::size_t i = 0; i < axes->size(); ++i) {
    auto axis = normalize_axis((*axes)[i], rank);
    if (!axis) return Err{node.label() + ": " + axis.error()};
    if (seen[*axis]) return Err{node.label() + ": axis " + std::to_string(*axis) + " is sliced twice"};
    seen[*axis] = true;
    const int64_t dim = in[*axis], s = (*steps)[i];
    if (s == 0) return Err{node.label() + ": a step of 0 is not allowed"};
    // The length formula negates a negative step, and the smallest int64 has no positive
    // counterpart.
    if (s == std::numeric_limits<int64_t>::min()) return Err{node.label() + ": step is out of range"};
    auto clamp_index = [&](int64_t v, bool is_end) {
      // Negative positions count from the end. Those below -dim are settled before dim is added:
      // to 0 when stepping forward, to -1 when stepping back, where -1 as an end means just before
      // element 0. With dim 5 and step -1, start -1 becomes 4 and end -6 becomes -1, which selects
      // all five elements in reverse.
      if (v < 0) v = v < -dim ? (s > 0 ? 0 : -1) : v + dim;
      if (s > 0) return std::clamp<int64_t>(v, 0, dim);
      // On an empty axis the upper bound dim - 1 would lie below the lower bound 0, which
      // std::clamp does not allow for a start. Returning -1 for both ends makes the length 0.
      if (dim == 0) return int64_t{-1};
      return std::clamp<int64_t>(v, is_end ? -1 : 0, dim - 1);
    };
    const int64_t begin = clamp_index((*starts)[i], false), end = clamp_index((*ends)[i], true);
    // Division rounded up, with an empty range handled apart. Begin 1, end 6 and step 2 give (6 -
    // 1 - 1) / 2 + 1 = 3, for elements 1, 3 and 5.
    const int64_t length = s > 0 ? (begin >= end ? 0 : (end - begin - 1) / s + 1) : (begin <= end ? 0 : (begin - end - 1) / -s + 1);
    shape[*axis] = length;
    first[*axis] = begin;
    step[*axis] = s;
  }
  // The strides come from the input's shape, not the sliced one, because the table's entries
  // address the input buffer. An axis of length 0 gets no offsets, and the table is then empty.
  const auto in_strides = strides_of(in);
  std::vector<std::vector<int64_t>> axis_offsets(in.size());
  for (std::size_t d = 0; d < in.size(); ++d)
    for (int64_t i = 0; i < shape[d]; ++i) axis_offsets[d].push_back((first[d] + i * step[d]) * in_strides[d]);
  plan_gather_table(b, x, out, shape, offsets(shape, axis_offsets));
  return Ok{};
}

// The indices must be known while planning, since they are baked into the offset table; the data
// itself may arrive later.
Result<void, std::string> plan_gather(PlanBuilder& b, const Node& node, int x, int out) {
  auto indices = known_input(b, node, 1);
  if (!indices) return Err{indices.error()};
  if ((*indices)->is_float()) return Err{node.label() + ": indices must be integers"};
  const Shape& in = b.shape(x);
  auto raw = node.int_attr("axis", 0);
  if (!raw) return Err{raw.error()};
  auto axis = normalize_axis(*raw, static_cast<int64_t>(in.size()));
  if (!axis) return Err{node.label() + ": " + axis.error()};
  const int64_t dim = in[*axis];
  std::vector<int64_t> picked;
  // Negative indices count from the end and are made non-negative here, so the table arithmetic
  // below needs no sign handling. When dim is 0 any index is rejected.
  for (int64_t i : (*indices)->ints) {
    if (i < -dim || i >= dim) return Err{node.label() + ": index " + std::to_string(i) + " is out of range for dimension " + std::to_string(dim)};
    picked.push_back(i < 0 ? i + dim : i);
  }
  // The indices' whole shape takes the place of the axis. [5,4,3] on axis 1 with indices of shape
  // [2,2] gives [5,2,2,3], and a scalar index removes the axis.
  Shape shape(in.begin(), in.begin() + *axis);
  shape.insert(shape.end(), (*indices)->shape.begin(), (*indices)->shape.end());
  shape.insert(shape.end(), in.begin() + *axis + 1, in.end());
  if (auto count = checked_elements(shape); !count) return Err{node.label() + ": " + count.error()};
  // Seen as [outer, picked, inner]: every output element's source offset.
  int64_t outer = 1, inner = 1;
  for (int64_t d = 0; d < static_cast<int64_t>(in.size()); ++d) {
    if (d < *axis) outer *= in[d];
    if (d > *axis) inner *= in[d];
  }
  std::vector<int64_t> table;
  table.reserve(static_cast<std::size_t>(outer * static_cast<int64_t>(picked.size()) * inner));
  // The loop order is the output's row-major order. For [2,3] on axis 1 picking 2 and 0, dim is 3
  // and inner is 1, so the table is 2,0,5,3.
  for (int64_t o = 0; o < outer; ++o)
    for (int64_t p : picked)
      for (int64_t i = 0; i < inner; ++i) table.push_back((o * dim + p) * inner + i);
  plan_gather_table(b, x, out, shape, std::move(table));
  return Ok{};
}

}  // namespace

// The input's element count is checked before dispatch because the planners multiply its
// dimensions unchecked. Any operator other than Transpose or Slice is planned as Gather.
Result<void, std::string> plan_layout_op(PlanBuilder& b, const Node& node) {
  auto x = b.input(node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  if (auto count = checked_elements(b.shape(*x)); !count) return Err{node.label() + ": " + count.error()};
  if (node.op == "Transpose") return plan_transpose(b, node, *x, *out);
  if (node.op == "Slice") return plan_slice(b, node, *x, *out);
  return plan_gather(b, node, *x, *out);
}

}  // namespace tolvo::nn::detail
