// MatMul with numpy semantics (batch broadcasting, 1-D operands).
#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

struct MatMulShapes {
  Shape a, b;      // both at least 2-D, padded to the output rank
  Shape out_full;  // before dropping the axes of 1-D operands
  Shape out;
  // For one batch item, an m x k block times a k x n block gives an m x n block.
  int64_t m = 0, k = 0, n = 0;
};

// Takes the shapes by value because 1-D operands are widened in place: a becomes one row, b one
// column. For a = [3] and b = [5,3,4], a turns into [1,3], out_full is [5,1,4] and out is [5,4].
Result<MatMulShapes, std::string> matmul_shapes(const Node& node, Shape a, Shape b) {
  if (a.empty() || b.empty()) return Err{node.label() + ": operands must have at least one dimension"};
  const bool a_vector = a.size() == 1, b_vector = b.size() == 1;
  if (a_vector) a.insert(a.begin(), 1);
  if (b_vector) b.push_back(1);
  if (a.back() != b[b.size() - 2])
    return Err{node.label() + ": inner dimensions differ (" + shape_text(a) + " x " + shape_text(b) + ")"};
  Shape batch_a(a.begin(), a.end() - 2), batch_b(b.begin(), b.end() - 2);
  auto batch = broadcast_shapes(batch_a, batch_b);
  if (!batch) return Err{node.label() + ": " + batch.error()};
  MatMulShapes s;
  s.m = a[a.size() - 2], s.k = a.back(), s.n = b.back();
  // Batch axes line up from the right, so the shorter list is filled with 1s on the left until
  // both match the output's batch rank.
  batch_a.insert(batch_a.begin(), batch->size() - batch_a.size(), 1);
  batch_b.insert(batch_b.begin(), batch->size() - batch_b.size(), 1);
  s.a = batch_a, s.a.push_back(s.m), s.a.push_back(s.k);
  s.b = batch_b, s.b.push_back(s.k), s.b.push_back(s.n);
  s.out_full = *batch, s.out_full.push_back(s.m), s.out_full.push_back(s.n);
  // The axes left out here have length 1, so out and out_full hold the same number of elements in
  // the same order and can share a buffer.
  s.out = *batch;
  if (!a_vector) s.out.push_back(s.m);
  if (!b_vector) s.out.push_back(s.n);
  if (auto count = checked_elements(s.out_full); !count) return Err{node.label() + ": " + count.error()};
  return s;
}

void matmul_naive(const MatMulShapes& s, const float* a, const float* b, float* y) {
  Shape batch(s.out_full.begin(), s.out_full.end() - 2);
  Shape batch_a(s.a.begin(), s.a.end() - 2), batch_b(s.b.begin(), s.b.end() - 2);
  // These strides count whole matrices, not floats; the pointer arithmetic below scales them by
  // the matrix size.
  const auto sa = broadcast_strides(batch_a, batch), sb = broadcast_strides(batch_b, batch);
  const int64_t batches = element_count(batch);
  for (int64_t t = 0; t < batches; ++t) {
    // Splits the flat batch number into one index per axis, last axis first. For batch [2,3], t =
    // 4 gives index [1,1]. A batch axis of length 0 makes batches 0, so the modulo is not reached.
    int64_t rest = t, oa = 0, ob = 0;
    for (std::size_t d = batch.size(); d-- > 0;) {
      const int64_t i = rest % batch[d];
      rest /= batch[d];
      oa += i * sa[d], ob += i * sb[d];
    }
    const float* pa = a + oa * s.m * s.k;
    const float* pb = b + ob * s.k * s.n;
    float* py = y + t * s.m * s.n;
    for (int64_t i = 0; i < s.m; ++i)
      for (int64_t j = 0; j < s.n; ++j) {
        // With k = 0 the sum stays 0 and the output is filled with zeros.
        float sum = 0;
        for (int64_t q = 0; q < s.k; ++q) sum += pa[i * s.k + q] * pb[q * s.n + j];
        py[i * s.n + j] = sum;
      }
  }
}

// Returns false before the output is defined when an operand does not fit, so the caller can still
// plan the naive step for it.
bool plan_dnnl(PlanBuilder& b, int lhs, int rhs, const MatMulShapes& s, int out) {
  auto operand = [&](int id, const Shape& padded) -> int {
    // A known operand can be pinned under its padded shape, since extra axes of length 1 do not
    // move any data. A runtime operand must already have that shape: [3,4] in a product with one
    // batch axis would need [1,3,4] and yields -1.
    if (b.is_known(id)) return b.pin_weights(id, 0, [&b, id] { return b.known(id)->floats; }, padded, plain_desc(padded));
    if (b.shape(id) != padded) return -1;
    return b.plain(id);
  };
  const int a = operand(lhs, s.a);
  const int w = operand(rhs, s.b);
  if (a < 0 || w < 0) return false;
  dnnl::matmul::desc d(plain_desc(s.a), plain_desc(s.b), plain_desc(s.out_full));
  dnnl::matmul::primitive_desc pd(d, b.engine());
  // Defined with out while the primitive was built with out_full. The two are equal here because
  // the caller lets in only operands of rank 2 or more.
  b.define_runtime(out, s.out, plain_desc(s.out));
  b.add_primitive(dnnl::matmul(pd), {{DNNL_ARG_SRC, a}, {DNNL_ARG_WEIGHTS, w}, {DNNL_ARG_DST, out}}, {a, w}, {out});
  return true;
}

}  // namespace

Result<void, std::string> plan_matmul(PlanBuilder& b, const Node& node) {
  auto lhs = float_input(b, node, 0);
  if (!lhs) return Err{lhs.error()};
  auto rhs = float_input(b, node, 1);
  if (!rhs) return Err{rhs.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  auto s = matmul_shapes(node, b.shape(*lhs), b.shape(*rhs));
  if (!s) return Err{s.error()};
  const bool matrices = b.shape(*lhs).size() >= 2 && b.shape(*rhs).size() >= 2 && s->out.size() <= 12;
  // plan_dnnl comes last in the condition because it changes the builder; the cheaper tests must
  // have passed first.
  if (b.mode() == KernelMode::fast && matrices && (b.is_runtime(*lhs) || b.is_runtime(*rhs)) &&
      plan_dnnl(b, *lhs, *rhs, *s, *out))
    return Ok{};
  b.add_naive({*lhs, *rhs}, {{*out, s->out}},
              [shapes = *s](std::span<const float* const> in, std::span<float* const> o) { matmul_naive(shapes, in[0], in[1], o[0]); });
  return Ok{};
}

}  // namespace tolvo::nn::detail
