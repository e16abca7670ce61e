// Average and max pooling, windowed and global, over 4-D tensors.
#include <algorithm>
#include <limits>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

struct PoolGeometry {
  bool average = true;
  bool include_pad = false;
  int64_t batch = 0, channels = 0;
  // Entry 0 is the height and entry 1 the width. The defaults of stride 1 and no padding are what
  // global pooling relies on.
  std::array<int64_t, 2> in{}, out{}, kernel{}, stride{1, 1}, pad_begin{}, pad_end{};
  Shape output_shape() const { return {batch, channels, out[0], out[1]}; }
};

// Turns the attributes into a geometry both kernels can use, or an error for anything they would
// not handle. On success both output extents are at least 1.
Result<PoolGeometry, std::string> pool_geometry(const Node& node, const Shape& x) {
  const std::string label = node.label();
  if (x.size() != 4) return Err{label + ": input must be 4-D (N, C, H, W), got " + shape_text(x)};
  PoolGeometry g;
  g.average = node.op == "GlobalAveragePool" || node.op == "AveragePool";
  g.batch = x[0], g.channels = x[1], g.in = {x[2], x[3]};
  // Global pooling is a single window over the whole plane, so it returns before any window
  // attribute is read.
  if (node.op.starts_with("Global")) {
    g.kernel = g.in;
    g.out = {1, 1};
    if (g.in[0] < 1 || g.in[1] < 1) return Err{label + ": input " + shape_text(x) + " has no spatial extent"};
    return g;
  }
  auto kernel = node.ints_attr("kernel_shape", {});
  auto strides = node.ints_attr("strides", {1, 1});
  auto pads = node.ints_attr("pads", {0, 0, 0, 0});
  auto dilations = node.ints_attr("dilations", {1, 1});
  auto ceil_mode = node.int_attr("ceil_mode", 0);
  auto include = node.int_attr("count_include_pad", 0);
  auto auto_pad = node.text_attr("auto_pad", "NOTSET");
  if (!kernel) return Err{kernel.error()};
  if (!strides) return Err{strides.error()};
  if (!pads) return Err{pads.error()};
  if (!dilations) return Err{dilations.error()};
  if (!ceil_mode) return Err{ceil_mode.error()};
  if (!include) return Err{include.error()};
  if (!auto_pad) return Err{auto_pad.error()};
  if (kernel->size() != 2 || strides->size() != 2 || pads->size() != 4)
    return Err{label + ": kernel_shape, strides and pads must describe a 2-D window"};
  if (*dilations != std::vector<int64_t>{1, 1}) return Err{label + ": dilated pooling is not supported"};
  if (*ceil_mode != 0) return Err{label + ": ceil_mode is not supported"};
  if (*auto_pad != "NOTSET" && *auto_pad != "VALID") return Err{label + ": auto_pad '" + *auto_pad + "' is not supported"};
  g.include_pad = *include != 0;
  // Caps kernel and stride, and through the kernel also the padding, which keeps the sums and
  // products below small. Padding must stay under the kernel size so that, on a non-empty axis, a
  // window covers at least one real element.
  const int64_t big = int64_t{1} << 20;
  for (int d = 0; d < 2; ++d) {
    g.kernel[d] = (*kernel)[d];
    g.stride[d] = (*strides)[d];
    // Pads are stored as both begins followed by both ends, hence d + 2 for the end. VALID
    // discards any explicit pads.
    g.pad_begin[d] = *auto_pad == "VALID" ? 0 : (*pads)[d];
    g.pad_end[d] = *auto_pad == "VALID" ? 0 : (*pads)[d + 2];
    if (g.kernel[d] < 1 || g.kernel[d] > big || g.stride[d] < 1 || g.stride[d] > big || g.pad_begin[d] < 0 ||
        g.pad_end[d] < 0 || g.pad_begin[d] >= g.kernel[d] || g.pad_end[d] >= g.kernel[d])
      return Err{label + ": invalid kernel, stride or padding"};
    // A trailing partial window is dropped by the division. Input 7, kernel 3, stride 2 and
    // padding 1 on both sides give (9 - 3) / 2 + 1 = 4.
    const int64_t padded = g.in[d] + g.pad_begin[d] + g.pad_end[d];
    // The comparison is needed because integer division truncates toward zero: a padded size of 2
    // with kernel 3 and stride 2 would otherwise give -1 / 2 + 1 = 1 window instead of none.
    g.out[d] = padded < g.kernel[d] ? 0 : (padded - g.kernel[d]) / g.stride[d] + 1;
  }
  if (g.out[0] < 1 || g.out[1] < 1) return Err{label + ": input " + shape_text(x) + " is smaller than the pooling window"};
  return g;
}

void pool_naive(const PoolGeometry& g, const float* x, float* y) {
  // Batch and channels are walked as one run of planes, since pooling does not mix either of them.
  for (int64_t plane = 0; plane < g.batch * g.channels; ++plane)
    for (int64_t oy = 0; oy < g.out[0]; ++oy)
      for (int64_t ox = 0; ox < g.out[1]; ++ox) {
        // Maximum starts at minus infinity so that all-negative windows come out right; starting
        // at 0 would let padding win.
        float acc = g.average ? 0.0f : -std::numeric_limits<float>::infinity();
        int64_t cells = 0;
        for (int64_t ky = 0; ky < g.kernel[0]; ++ky)
          for (int64_t kx = 0; kx < g.kernel[1]; ++kx) {
            // Input position of this window cell. It is negative in the leading padding and
            // reaches past the extent in the trailing padding.
            const int64_t iy = oy * g.stride[0] - g.pad_begin[0] + ky, ix = ox * g.stride[1] - g.pad_begin[1] + kx;
            const bool inside = iy >= 0 && iy < g.in[0] && ix >= 0 && ix < g.in[1];
            if (inside) {
              const float v = x[(plane * g.in[0] + iy) * g.in[1] + ix];
              acc = g.average ? acc + v : std::max(acc, v);
              ++cells;
            } else if (g.include_pad && iy < g.in[0] + g.pad_end[0] && ix < g.in[1] + g.pad_end[1]) {
              // Padding adds nothing to the sum but can enlarge the divisor. A 2x2 window at a
              // corner padded by 1 holds one real element: the divisor is 4 with include_pad and 1
              // without it.
              ++cells;
            }
          }
        // The lower bound of 1 avoids dividing by zero when no cell was counted.
        y[(plane * g.out[0] + oy) * g.out[1] + ox] = g.average ? acc / static_cast<float>(std::max<int64_t>(cells, 1)) : acc;
      }
}

}  // namespace

Result<void, std::string> plan_pool(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  auto g = pool_geometry(node, b.shape(*x));
  if (!g) return Err{g.error()};
  if (b.mode() == KernelMode::fast && b.is_runtime(*x)) {
    using dims = dnnl::memory::dims;
    // The two average variants differ in the divisor, in the same way as the cell count in
    // pool_naive.
    const auto algorithm = !g->average     ? dnnl::algorithm::pooling_max
                           : g->include_pad ? dnnl::algorithm::pooling_avg_include_padding
                                            : dnnl::algorithm::pooling_avg_exclude_padding;
    // The source keeps the layout it already has, so no reorder is planned, and the destination
    // layout is left to oneDNN. The output must therefore be defined from pd.dst_desc().
    const dnnl::memory::desc src = b.value(*x).desc;
    const dnnl::memory::desc dst_any(to_dims(g->output_shape()), dnnl::memory::data_type::f32, dnnl::memory::format_tag::any);
    dnnl::pooling_forward::desc d(dnnl::prop_kind::forward_inference, algorithm, src, dst_any, dims{g->stride[0], g->stride[1]},
                                  dims{g->kernel[0], g->kernel[1]}, dims{g->pad_begin[0], g->pad_begin[1]},
                                  dims{g->pad_end[0], g->pad_end[1]});
    dnnl::pooling_forward::primitive_desc pd(d, b.engine());
    b.define_runtime(*out, g->output_shape(), pd.dst_desc());
    b.add_primitive(dnnl::pooling_forward(pd), {{DNNL_ARG_SRC, *x}, {DNNL_ARG_DST, *out}}, {*x}, {*out});
    return Ok{};
  }
  // Used outside fast mode or when the input is not a runtime value. The geometry is copied into
  // the lambda because the local one is gone by the time it runs.
  b.add_naive({*x}, {{*out, g->output_shape()}},
              [geo = *g](std::span<const float* const> in, std::span<float* const> o) { pool_naive(geo, in[0], o[0]); });
  return Ok{};
}

}  // namespace tolvo::nn::detail
