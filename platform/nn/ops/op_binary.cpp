// Add, Sub, Mul, Div and Pow with numpy broadcasting.
#include <cmath>
#include <limits>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

enum class BinaryKind { add, sub, mul, div, pow };

// Any name other than the first four becomes pow, so callers must pass only the five supported
// operators.
BinaryKind kind_of(const std::string& op) {
  if (op == "Add") return BinaryKind::add;
  if (op == "Sub") return BinaryKind::sub;
  if (op == "Mul") return BinaryKind::mul;
  if (op == "Div") return BinaryKind::div;
  return BinaryKind::pow;
}

// Shape arithmetic from a file must not overflow into undefined behaviour: integers wrap.
int64_t combine_ints(BinaryKind kind, int64_t a, int64_t b) {
  // Unsigned arithmetic wraps by definition, where signed overflow would be undefined.
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (kind) {
    case BinaryKind::add: return static_cast<int64_t>(ua + ub);
    case BinaryKind::sub: return static_cast<int64_t>(ua - ub);
    case BinaryKind::mul: return static_cast<int64_t>(ua * ub);
    case BinaryKind::div:
      // These are the two integer divisions without a representable result; both yield 0.
      if (b == 0 || (a == std::numeric_limits<int64_t>::min() && b == -1)) return 0;
      return a / b;
    case BinaryKind::pow: {
      const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
      // The negated test also catches NaN, which fails every comparison. The bounds lie just
      // inside the int64 range, because converting a double outside it is undefined: 10 to the
      // power 19 gives 0. Fractions truncate, so 2 to the power -1 is 0 too.
      if (!(p > -9.2e18 && p < 9.2e18)) return 0;
      return static_cast<int64_t>(p);
    }
  }
  return a;
}

template <class T>
T combine(BinaryKind kind, T a, T b) {
  // Integers take the guarded path above. Floats follow the usual floating-point rules, so
  // dividing by zero gives an infinity or NaN instead of 0.
  if constexpr (std::is_integral_v<T>) return combine_ints(kind, a, b);
  switch (kind) {
    case BinaryKind::add: return a + b;
    case BinaryKind::sub: return a - b;
    case BinaryKind::mul: return a * b;
    case BinaryKind::div: return a / b;
    case BinaryKind::pow: return std::pow(a, b);
  }
  return a;
}

// Walks the output in row-major order while ia and ib follow in the operands. This relies on a
// stride of 0 along each stretched axis. For a of shape [3] and output [2, 3], strides 0 and 1
// make ia run 0, 1, 2 and then 0, 1, 2 again.
template <class T>
void broadcast_apply(BinaryKind kind, const T* a, const Shape& sa, const T* b, const Shape& sb, T* out, const Shape& so) {
  const auto ta = broadcast_strides(sa, so);
  const auto tb = broadcast_strides(sb, so);
  const int64_t count = element_count(so);
  const std::size_t rank = so.size();
  std::vector<int64_t> index(rank, 0);
  int64_t ia = 0, ib = 0;
  for (int64_t i = 0; i < count; ++i) {
    out[i] = combine(kind, a[ia], b[ib]);
    // Advances like an odometer, last axis first, and stops at the first axis that does not wrap.
    // A rank of 0 skips the loop, leaving the single element.
    for (std::size_t d = rank; d-- > 0;) {
      ++index[d];
      ia += ta[d];
      ib += tb[d];
      if (index[d] < so[d]) break;
      // Takes back the whole distance travelled along the finished axis before the next outer axis
      // advances.
      ia -= ta[d] * so[d];
      ib -= tb[d] * so[d];
      index[d] = 0;
    }
  }
}

// A known single value, when the other operand is computed during the run.
std::optional<float> scalar_of(const PlanBuilder& b, int id) {
  if (!b.is_known(id) || element_count(b.shape(id)) != 1) return std::nullopt;
  return b.known(id)->as_floats()[0];
}

// x op c as one eltwise step: alpha * x + beta (or x^c).
std::optional<std::pair<dnnl::algorithm, std::pair<float, float>>> as_eltwise(BinaryKind kind, float c, bool scalar_first) {
  using A = dnnl::algorithm;
  switch (kind) {
    case BinaryKind::add: return std::pair{A::eltwise_linear, std::pair{1.0f, c}};
    case BinaryKind::mul: return std::pair{A::eltwise_linear, std::pair{c, 0.0f}};
    case BinaryKind::sub:
      // 5 - x becomes alpha -1 and beta 5, while x - 5 becomes alpha 1 and beta -5.
      return scalar_first ? std::pair{A::eltwise_linear, std::pair{-1.0f, c}} : std::pair{A::eltwise_linear, std::pair{1.0f, -c}};
    case BinaryKind::div:
      // c / x is not linear in x, and a zero divisor has no finite reciprocal. Otherwise x / 4
      // becomes 0.25 * x.
      if (scalar_first || c == 0.0f) return std::nullopt;
      return std::pair{A::eltwise_linear, std::pair{1.0f / c, 0.0f}};
    case BinaryKind::pow:
      // The eltwise step raises x to a fixed power; a fixed base with x as the exponent does not
      // fit it.
      if (scalar_first) return std::nullopt;
      return std::pair{A::eltwise_pow, std::pair{1.0f, c}};
  }
  return std::nullopt;
}

// Pow would fall into the default and become a division, so it must be turned away before this
// call, as plan_fast does.
dnnl::algorithm binary_algorithm(BinaryKind kind) {
  switch (kind) {
    case BinaryKind::add: return dnnl::algorithm::binary_add;
    case BinaryKind::sub: return dnnl::algorithm::binary_sub;
    case BinaryKind::mul: return dnnl::algorithm::binary_mul;
    default: return dnnl::algorithm::binary_div;
  }
}

// The layout for a runtime operand that is broadcast: its own, or one that gets a kernel better than oneDNN's
// reference loop (below AVX2 that loop takes a broadcast operand whose layout differs from the full-size one,
// at 25-45 ms a step in detection); the operand is small, so reordering it costs little.
dnnl::memory::desc broadcast_layout(PlanBuilder& b, BinaryKind kind, const dnnl::memory::desc& src0,
                                    const dnnl::memory::desc& own, const Shape& padded) {
  using tag = dnnl::memory::format_tag;
  // The order is a preference: the operand's own layout comes first because it needs no
  // reordering.
  std::vector<dnnl::memory::desc> candidates{own, plain_desc(padded)};
  if (padded.size() == 4)
    for (tag t : {tag::aBcd8b, tag::aBcd16b, tag::acdb})
      candidates.emplace_back(to_dims(padded), dnnl::memory::data_type::f32, t);
  for (const dnnl::memory::desc& candidate : candidates) {
    // Building the descriptor throws when oneDNN has no kernel for the combination; that only
    // rules out this candidate.
    try {
      dnnl::binary::primitive_desc pd(dnnl::binary::desc(binary_algorithm(kind), src0, candidate, src0), b.engine());
      if (!std::string(pd.impl_info_str()).starts_with("ref")) return candidate;
    } catch (const dnnl::error&) {
    }
  }
  return own;
}

// Returns true once the step is planned, and false to hand the node to the plain loop in
// plan_binary.
bool plan_fast(PlanBuilder& b, BinaryKind kind, int lhs, int rhs, int out, const Shape& shape) {
  // One operand a known scalar: a single eltwise step that keeps the other operand's layout.
  for (bool scalar_first : {false, true}) {
    int x = scalar_first ? rhs : lhs;
    int c = scalar_first ? lhs : rhs;
    auto value = scalar_of(b, c);
    // The other operand must already have the output shape. Adding a [1, 1] scalar to a [3] tensor
    // gives [1, 3], which this step cannot produce from [3].
    if (!value || !b.is_runtime(x) || b.shape(x) != shape) continue;
    auto e = as_eltwise(kind, *value, scalar_first);
    if (!e) continue;
    const dnnl::memory::desc desc = b.value(x).desc;
    dnnl::eltwise_forward::desc d(dnnl::prop_kind::forward_inference, e->first, desc, e->second.first, e->second.second);
    dnnl::eltwise_forward::primitive_desc pd(d, b.engine());
    b.define_runtime(out, shape, desc);
    b.add_primitive(dnnl::eltwise_forward(pd), {{DNNL_ARG_SRC, x}, {DNNL_ARG_DST, out}}, {x}, {out});
    return true;
  }
  if (kind == BinaryKind::pow) return false;
  // The full-size operand goes first: oneDNN broadcasts only the second.
  if (b.shape(lhs) != shape) {
    // Only add and mul give the same result with their operands swapped; a - b and a / b do not.
    if (kind != BinaryKind::add && kind != BinaryKind::mul) return false;
    std::swap(lhs, rhs);
  }
  // Checked again after a possible swap. For [2, 1] and [1, 3] the output is [2, 3], so neither
  // operand is full-size.
  if (b.shape(lhs) != shape || !b.is_runtime(lhs)) return false;
  const dnnl::memory::desc src0 = b.value(lhs).desc;
  Shape padded = b.shape(rhs);
  // Leading ones bring the second operand to the output's rank: [64] against [1, 10, 64] becomes
  // [1, 1, 64].
  padded.insert(padded.begin(), shape.size() - padded.size(), 1);
  int src1 = -1;
  dnnl::memory::desc src1_desc;
  // With equal shapes, the second operand is brought to the layout of the first.
  if (padded == shape) {
    src1 = b.in_layout(rhs, src0);
    src1_desc = src0;
  } else if (b.is_known(rhs)) {
    src1_desc = plain_desc(padded);
    src1 = b.pin_weights(rhs, 0, [&b, rhs] { return b.known(rhs)->floats; }, padded, src1_desc);
  } else if (b.shape(rhs).size() == shape.size()) {
    src1 = b.in_layout(rhs, broadcast_layout(b, kind, src0, b.value(rhs).desc, padded));
    src1_desc = b.value(src1).desc;
  } else {
    // A runtime operand of lower rank keeps a descriptor with too few dimensions for this
    // primitive.
    return false;
  }
  try {
    dnnl::binary::desc d(binary_algorithm(kind), src0, src1_desc, src0);
    // Built before the output is defined, so a layout that oneDNN rejects throws while out is
    // still undefined by this function.
    dnnl::binary::primitive_desc pd(d, b.engine());
    b.define_runtime(out, shape, src0);
    b.add_primitive(dnnl::binary(pd), {{DNNL_ARG_SRC_0, lhs}, {DNNL_ARG_SRC_1, src1}, {DNNL_ARG_DST, out}}, {lhs, src1}, {out});
    return true;
  } catch (const dnnl::error&) {
    return false;  // this layout combination has no oneDNN kernel; the plain loop takes it
  }
}

}  // namespace

// Integer operands are computed here during planning; float operands become a step of the run.
Result<void, std::string> plan_binary(PlanBuilder& b, const Node& node) {
  auto lhs = b.input(node, 0);
  if (!lhs) return Err{lhs.error()};
  auto rhs = b.input(node, 1);
  if (!rhs) return Err{rhs.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  auto shape = broadcast_shapes(b.shape(*lhs), b.shape(*rhs));
  if (!shape) return Err{node.label() + ": " + shape.error()};
  if (auto count = checked_elements(*shape); !count) return Err{node.label() + ": " + count.error()};
  const BinaryKind kind = kind_of(node.op);
  const DType ta = b.value(*lhs).dtype, tb = b.value(*rhs).dtype;
  // Mixing i32 and i64 is allowed, but mixing floats with integers is not.
  if ((ta == DType::f32) != (tb == DType::f32))
    return Err{node.label() + ": operands are " + dtype_name(ta) + " and " + dtype_name(tb)};

  if (ta != DType::f32) {
    const HostTensor* a = b.known(*lhs);
    const HostTensor* c = b.known(*rhs);
    if (!a || !c) return Err{node.label() + ": integer operands must be known before the run"};
    HostTensor result;
    // One i64 operand is enough to make the result i64.
    result.dtype = ta == DType::i64 || tb == DType::i64 ? DType::i64 : DType::i32;
    result.shape = *shape;
    result.ints.resize(static_cast<std::size_t>(element_count(*shape)));
    broadcast_apply<int64_t>(kind, a->ints.data(), a->shape, c->ints.data(), c->shape, result.ints.data(), *shape);
    // The result counts as known, so later nodes that require a known input can use it.
    b.set_known(*out, std::move(result));
    return Ok{};
  }
  // With two known operands there is no runtime layout to build on, so the plain loop takes them.
  const bool any_runtime = b.is_runtime(*lhs) || b.is_runtime(*rhs);
  if (b.mode() == KernelMode::fast && any_runtime && plan_fast(b, kind, *lhs, *rhs, *out, *shape)) return Ok{};
  b.add_naive({*lhs, *rhs}, {{*out, *shape}},
              [kind, sa = b.shape(*lhs), sb = b.shape(*rhs), so = *shape](std::span<const float* const> in, std::span<float* const> o) {
                broadcast_apply<float>(kind, in[0], sa, in[1], sb, o[0], so);
              });
  return Ok{};
}

}  // namespace tolvo::nn::detail
