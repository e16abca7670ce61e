// Operators that change only a tensor's shape or element type: Shape, Cast, Reshape, Flatten,
// Squeeze, Unsqueeze.
#include <algorithm>
#include <set>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"
#include "platform/nn/ops/reshape_data.hpp"

namespace tolvo::nn::detail {
namespace {

// Plans operators that keep the elements in their order. plan_shape_op resolves the input and
// output ids and picks a planner by operator name. Shape produces a known integer tensor from the
// dimensions alone, even when the data is computed during a run. The others work out a new shape
// or type; apart from a cast of known data, they end in plan_gather_table with an empty table,
// which copies known data at once and otherwise adds a copy step.
Result<void, std::string> plan_shape(PlanBuilder& b, const Node& node, int x, int out) {
  const Shape& shape = b.shape(x);
  const int64_t rank = static_cast<int64_t>(shape.size());
  auto start = node.int_attr("start", 0);
  auto end = node.int_attr("end", rank);
  if (!start) return Err{start.error()};
  if (!end) return Err{end.error()};
  // Negative bounds count from the end and the rest are clamped: at rank 4, start -2 becomes 2 and
  // end 9 becomes 4. A start at or past the end yields an empty tensor of shape [0].
  int64_t s = std::clamp<int64_t>(*start < 0 ? *start + rank : *start, 0, rank);
  int64_t e = std::clamp<int64_t>(*end < 0 ? *end + rank : *end, 0, rank);
  HostTensor result;
  result.dtype = DType::i64;
  for (int64_t d = s; d < e; ++d) result.ints.push_back(shape[d]);
  result.shape = {static_cast<int64_t>(result.ints.size())};
  b.set_known(out, std::move(result));
  return Ok{};
}

// Known data is converted while planning. Data computed in a run is already float, so the only
// cast left for it is to f32, a plain copy.
Result<void, std::string> plan_cast(PlanBuilder& b, const Node& node, int x, int out) {
  auto to = node.int_attr("to", -1);
  if (!to) return Err{to.error()};
  DType target;
  switch (*to) {
    case 1: case 11: target = DType::f32; break;
    case 6: target = DType::i32; break;
    case 7: target = DType::i64; break;
    default: return Err{node.label() + ": casting to element type " + std::to_string(*to) + " is not supported"};
  }
  if (const HostTensor* k = b.known(x)) {
    HostTensor result;
    result.dtype = target;
    result.shape = k->shape;
    if (target == DType::f32) {
      result.floats = k->as_floats();
    } else {
      result.ints = k->as_ints();
      // Both integer types are stored as 64-bit values, so narrowing has to be done by hand:
      // 4294967297 wraps to 1.
      if (target == DType::i32)
        for (int64_t& v : result.ints) v = static_cast<int32_t>(v);
    }
    b.set_known(out, std::move(result));
    return Ok{};
  }
  if (target != DType::f32) return Err{node.label() + ": converting computed float data to integers is not supported"};
  plan_gather_table(b, x, out, b.shape(x), {});
  return Ok{};
}

// Resolves 0 and -1 in the target before copying. Input [2, 3, 4] with target [0, -1] takes 2 from
// the input, then infers 24 / 2 = 12, giving [2, 12].
Result<void, std::string> plan_reshape(PlanBuilder& b, const Node& node, int x, int out) {
  auto target = known_input(b, node, 1);
  if (!target) return Err{target.error()};
  if ((*target)->is_float()) return Err{node.label() + ": the target shape must be integers"};
  auto allow_zero = node.int_attr("allowzero", 0);
  if (!allow_zero) return Err{allow_zero.error()};
  const Shape& in = b.shape(x);
  Shape shape = (*target)->ints;
  if (shape.size() > 8) return Err{node.label() + ": target shape has too many dimensions"};
  int inferred = -1;
  int64_t known_product = 1;
  for (std::size_t d = 0; d < shape.size(); ++d) {
    if (shape[d] == 0 && !*allow_zero) {
      if (d >= in.size()) return Err{node.label() + ": a 0 in the target shape refers to a missing input dimension"};
      shape[d] = in[d];
    }
    // The -1 stays out of known_product, since it is solved for after the loop.
    if (shape[d] == -1) {
      if (inferred >= 0) return Err{node.label() + ": more than one -1 in the target shape"};
      inferred = static_cast<int>(d);
      continue;
    }
    if (shape[d] < 0) return Err{node.label() + ": invalid target dimension " + std::to_string(shape[d])};
    // Dividing first keeps the product from overflowing: it never passes 2^40. A dimension of 0
    // skips the test, as it cannot be divided by.
    if (shape[d] != 0 && known_product > (int64_t{1} << 40) / shape[d]) return Err{node.label() + ": target shape is too large"};
    known_product *= shape[d];
  }
  const int64_t count = element_count(in);
  if (inferred >= 0) {
    // A zero product comes first because the remainder would divide by it, and because no single
    // size could then be inferred.
    if (known_product == 0 || count % known_product)
      return Err{node.label() + ": cannot reshape " + shape_text(in) + " to " + shape_text((*target)->ints)};
    shape[inferred] = count / known_product;
  }
  // This catches targets without a -1, such as [2, 3] to [4, 2], where 6 elements do not fill 8.
  if (element_count(shape) != count)
    return Err{node.label() + ": cannot reshape " + shape_text(in) + " to " + shape_text((*target)->ints)};
  plan_gather_table(b, x, out, shape, {});
  return Ok{};
}

// Shared by Squeeze and Unsqueeze. From opset 13 on the axes are an input; when it is left out,
// the attribute is read with an empty default.
Result<std::vector<int64_t>, std::string> axes_of(const PlanBuilder& b, const Node& node) {
  if (b.graph().opset < 13 || node.input(1) < 0) return node.ints_attr("axes", {});
  auto t = known_input(b, node, 1);
  if (!t) return Err{t.error()};
  return (*t)->as_ints();
}

Result<void, std::string> plan_squeeze(PlanBuilder& b, const Node& node, int x, int out) {
  auto axes = axes_of(b, node);
  if (!axes) return Err{axes.error()};
  const Shape& in = b.shape(x);
  std::set<int64_t> drop;
  for (int64_t a : *axes) {
    auto axis = normalize_axis(a, static_cast<int64_t>(in.size()));
    if (!axis) return Err{node.label() + ": " + axis.error()};
    if (in[*axis] != 1) return Err{node.label() + ": dimension " + std::to_string(*axis) + " of " + shape_text(in) + " is not 1"};
    // A set, so naming the same axis twice does no harm here, unlike in plan_unsqueeze.
    drop.insert(*axis);
  }
  Shape shape;
  for (std::size_t d = 0; d < in.size(); ++d) {
    // Without axes every dimension of 1 goes: [1, 3, 1] becomes [3]. With axis 0 alone it becomes
    // [3, 1].
    const bool squeeze = axes->empty() ? in[d] == 1 : drop.count(static_cast<int64_t>(d)) > 0;
    if (!squeeze) shape.push_back(in[d]);
  }
  plan_gather_table(b, x, out, shape, {});
  return Ok{};
}

Result<void, std::string> plan_unsqueeze(PlanBuilder& b, const Node& node, int x, int out) {
  auto axes = axes_of(b, node);
  if (!axes) return Err{axes.error()};
  const Shape& in = b.shape(x);
  // Axes refer to the result, not the input, so its rank is needed first: [3, 4] with axes 0 and
  // -1 has rank 4, -1 means 3, and the shape is [1, 3, 4, 1].
  const int64_t rank = static_cast<int64_t>(in.size() + axes->size());
  if (rank > 8) return Err{node.label() + ": result has too many dimensions"};
  std::set<int64_t> added;
  for (int64_t a : *axes) {
    auto axis = normalize_axis(a, rank);
    if (!axis) return Err{node.label() + ": " + axis.error()};
    // A repeated axis would leave fewer inserted dimensions than rank allows for, and in[next++]
    // would run past the end of the input shape.
    if (!added.insert(*axis).second) return Err{node.label() + ": axis " + std::to_string(*axis) + " is given twice"};
  }
  Shape shape;
  std::size_t next = 0;
  for (int64_t d = 0; d < rank; ++d) shape.push_back(added.count(d) ? 1 : in[next++]);
  plan_gather_table(b, x, out, shape, {});
  return Ok{};
}

Result<void, std::string> plan_flatten(PlanBuilder& b, const Node& node, int x, int out) {
  const Shape& in = b.shape(x);
  auto raw = node.int_attr("axis", 1);
  if (!raw) return Err{raw.error()};
  const int64_t rank = static_cast<int64_t>(in.size());
  // An axis equal to the rank is valid here, unlike for an ordinary axis: it puts every dimension
  // in outer.
  if (*raw < -rank || *raw > rank) return Err{node.label() + ": axis " + std::to_string(*raw) + " is out of range"};
  const int64_t axis = *raw < 0 ? *raw + rank : *raw;
  // An empty product is 1, so the result always has two dimensions: [2, 3, 4] gives [2, 12] for
  // axis 1, [1, 24] for axis 0 and [24, 1] for axis 3.
  int64_t outer = 1, inner = 1;
  for (int64_t d = 0; d < rank; ++d) (d < axis ? outer : inner) *= in[d];
  plan_gather_table(b, x, out, {outer, inner}, {});
  return Ok{};
}

}  // namespace

Result<void, std::string> plan_shape_op(PlanBuilder& b, const Node& node) {
  auto x = b.input(node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  if (node.op == "Shape") return plan_shape(b, node, *x, *out);
  if (node.op == "Cast") return plan_cast(b, node, *x, *out);
  if (node.op == "Reshape") return plan_reshape(b, node, *x, *out);
  if (node.op == "Squeeze") return plan_squeeze(b, node, *x, *out);
  if (node.op == "Unsqueeze") return plan_unsqueeze(b, node, *x, *out);
  // Of the names the registry sends here, only Flatten is left.
  return plan_flatten(b, node, *x, *out);
}

}  // namespace tolvo::nn::detail
