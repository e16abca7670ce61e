// Conv and ConvTranspose: oneDNN kernels with fused activations, or plain loops.
#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/conv_geometry.hpp"
#include "platform/nn/ops/eltwise.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

using dims = dnnl::memory::dims;
using tag = dnnl::memory::format_tag;

// oneDNN wants deconvolution weights as [groups, out/groups, in/groups, kh, kw]; files store
// [in, out/groups, kh, kw].
std::vector<float> transposed_weights(const ConvGeometry& g, const std::vector<float>& w) {
  const int64_t icg = g.in_channels / g.groups, ocg = g.out_channels / g.groups;
  const int64_t k = g.kernel[0] * g.kernel[1];
  std::vector<float> out(w.size());
  for (int64_t grp = 0; grp < g.groups; ++grp)
    for (int64_t i = 0; i < icg; ++i)
      for (int64_t o = 0; o < ocg; ++o)
        for (int64_t s = 0; s < k; ++s)
          out[((grp * ocg + o) * icg + i) * k + s] = w[(((grp * icg + i) * ocg) + o) * k + s];
  return out;
}

// A transposed convolution whose kernel equals its stride (no padding, dilation or groups) writes
// each input pixel into its own kernel-sized output block. oneDNN's deconvolution is slow for it;
// a 1x1 convolution to out_channels * kh * kw channels followed by rearranging those channels into
// the blocks computes the same values (activations commute with the rearrangement).
bool is_pixel_block_deconv(const ConvGeometry& g) {
  return g.transposed && g.groups == 1 && g.kernel == g.stride && g.dilation == std::array<int64_t, 2>{1, 1} &&
         g.pad_begin == std::array<int64_t, 2>{0, 0} && g.pad_end == std::array<int64_t, 2>{0, 0} &&
         g.output_padding == std::array<int64_t, 2>{0, 0};
}

void plan_pixel_block_deconv(PlanBuilder& b, const Node& node, const ConvGeometry& g, int x, int weights_id, int bias_id,
                             int out) {
  const auto f32 = dnnl::memory::data_type::f32;
  const int64_t kh = g.kernel[0], kw = g.kernel[1], blocks = kh * kw, wide = g.out_channels * blocks;
  const dims src_dims{g.batch, g.in_channels, g.in[0], g.in[1]};
  const dims mid_dims{g.batch, wide, g.in[0], g.in[1]};
  // The rearranging loop reads channels-last data, so the convolution writes it; below AVX-512 oneDNN has
  // optimised 1x1 kernels for channels-last output only when the source is channels-last too (with the
  // source left to it, it falls back to its plain loops), and reordering the source costs far less.
  const dnnl::memory::desc src_nhwc(src_dims, f32, tag::acdb), mid_nhwc(mid_dims, f32, tag::acdb);
  const dnnl::memory::desc w_any({wide, g.in_channels, 1, 1}, f32, tag::any), bias_md({wide}, f32, tag::a);
  dnnl::primitive_attr attr;
  attr.set_post_ops(dnnl_post_ops(node.post_ops));
  dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct, src_nhwc, w_any,
                                    bias_md, mid_nhwc, dims{1, 1}, dims{0, 0}, dims{0, 0});
  dnnl::convolution_forward::primitive_desc pd(d, attr, b.engine());
  const int w = b.pin_weights(weights_id, 2, [&] {
    // [in, out, kh, kw] -> [(out, kh, kw), in]
    const HostTensor& weights = *b.known(weights_id);
    std::vector<float> wide_w(static_cast<std::size_t>(wide * g.in_channels));
    for (int64_t i = 0; i < g.in_channels; ++i)
      for (int64_t o = 0; o < wide; ++o) wide_w[o * g.in_channels + i] = weights.floats[i * wide + o];
    return wide_w;
  }, {wide, g.in_channels, 1, 1}, pd.weights_desc());
  std::vector<float> wide_b(static_cast<std::size_t>(wide), 0.0f);
  if (bias_id >= 0)
    for (int64_t o = 0; o < wide; ++o) wide_b[o] = b.known(bias_id)->floats[o / blocks];
  const int bs = b.pin(wide_b, {wide}, bias_md);
  const int src = b.in_layout(x, pd.src_desc());
  const int mid = b.new_runtime({g.batch, wide, g.in[0], g.in[1]}, mid_nhwc);
  b.add_primitive(dnnl::convolution_forward(pd), {{DNNL_ARG_SRC, src}, {DNNL_ARG_WEIGHTS, w}, {DNNL_ARG_BIAS, bs}, {DNNL_ARG_DST, mid}},
                  {src, w, bs}, {mid});
  // Rearranging the blocks is a copy between two views of the same six axes [n, oc, y, ky, x, kx]:
  // [n, y, x, (oc, ky, kx)] in, channels-last [n, (y, ky), (x, kx), oc] out, which oneDNN's reorder does
  // on all threads; the next convolution reads channels-last anyway.
  const int64_t h = g.in[0], w_in = g.in[1], oc = g.out_channels, oh = g.out[0], ow = g.out[1];
  const dims axes{g.batch, oc, h, kh, w_in, kw};
  const dnnl::memory::desc blocks_view(axes, f32, dims{h * w_in * wide, kh * kw, w_in * wide, kw, wide, 1});
  const dnnl::memory::desc out_view(axes, f32, dims{oh * ow * oc, 1, kh * ow * oc, ow * oc, kw * oc, oc});
  b.define_runtime(out, g.output_shape(), dnnl::memory::desc({g.batch, oc, oh, ow}, f32, oc == 1 ? tag::abcd : tag::acdb));
  dnnl::reorder::primitive_desc rearrange(b.engine(), blocks_view, b.engine(), out_view);
  b.add_primitive(dnnl::reorder(rearrange), {{DNNL_ARG_FROM, mid}, {DNNL_ARG_TO, out}}, {mid}, {out},
                  {{DNNL_ARG_FROM, blocks_view}, {DNNL_ARG_TO, out_view}});
}

void plan_dnnl(PlanBuilder& b, const Node& node, const ConvGeometry& g, int x, int weights_id, int bias_id, int out) {
  const auto f32 = dnnl::memory::data_type::f32;
  const int64_t icg = g.in_channels / g.groups, ocg = g.out_channels / g.groups;
  const dims src_dims{g.batch, g.in_channels, g.in[0], g.in[1]};
  const dims dst_dims{g.batch, g.out_channels, g.out[0], g.out[1]};
  const Shape w_shape = g.groups == 1 ? Shape{g.out_channels, icg, g.kernel[0], g.kernel[1]}
                                      : Shape{g.groups, ocg, icg, g.kernel[0], g.kernel[1]};
  const dnnl::memory::desc src_any(src_dims, f32, tag::any), dst_any(dst_dims, f32, tag::any);
  const dnnl::memory::desc w_any(to_dims(w_shape), f32, tag::any);
  const dnnl::memory::desc bias_md({g.out_channels}, f32, tag::a);
  const dims strides{g.stride[0], g.stride[1]};
  const dims dilation{g.dilation[0] - 1, g.dilation[1] - 1};
  const dims pad_l{g.pad_begin[0], g.pad_begin[1]};
  const dims pad_r{g.pad_end[0] - g.output_padding[0], g.pad_end[1] - g.output_padding[1]};
  dnnl::primitive_attr attr;
  attr.set_post_ops(dnnl_post_ops(node.post_ops));

  dnnl::memory::desc src_desc, w_desc, dst_desc;
  std::optional<dnnl::primitive> primitive;
  if (g.transposed) {
    dnnl::deconvolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::deconvolution_direct, src_any,
                                        w_any, bias_md, dst_any, strides, dilation, pad_l, pad_r);
    dnnl::deconvolution_forward::primitive_desc pd(d, attr, b.engine());
    src_desc = pd.src_desc(), w_desc = pd.weights_desc(), dst_desc = pd.dst_desc();
    primitive = dnnl::deconvolution_forward(pd);
  } else {
    dnnl::convolution_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct, src_any, w_any,
                                      bias_md, dst_any, strides, dilation, pad_l, pad_r);
    dnnl::convolution_forward::primitive_desc pd(d, attr, b.engine());
    src_desc = pd.src_desc(), w_desc = pd.weights_desc(), dst_desc = pd.dst_desc();
    primitive = dnnl::convolution_forward(pd);
  }
  const int src = b.in_layout(x, src_desc);
  const int w = b.pin_weights(weights_id, g.transposed ? 1 : 0, [&] {
    const HostTensor& weights = *b.known(weights_id);
    return g.transposed ? transposed_weights(g, weights.floats) : weights.floats;
  }, w_shape, w_desc);
  const int bs = bias_id >= 0 ? b.pin_weights(bias_id, 0, [&] { return b.known(bias_id)->floats; }, {g.out_channels}, bias_md)
                              : b.pin(std::vector<float>(static_cast<std::size_t>(g.out_channels), 0.0f), {g.out_channels}, bias_md);
  b.define_runtime(out, g.output_shape(), dst_desc);
  b.add_primitive(*primitive,
                  {{DNNL_ARG_SRC, src}, {DNNL_ARG_WEIGHTS, w}, {DNNL_ARG_BIAS, bs}, {DNNL_ARG_DST, out}},
                  {src, w, bs}, {out});
}

}  // namespace

Result<void, std::string> plan_conv(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto w = float_input(b, node, 1);
  if (!w) return Err{w.error()};
  int bias = node.input(2);
  if (bias >= 0) {
    auto checked = float_input(b, node, 2);
    if (!checked) return Err{checked.error()};
  }
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  auto g = conv_geometry(node, b.shape(*x), b.shape(*w), bias >= 0 ? &b.shape(bias) : nullptr);
  if (!g) return Err{g.error()};

  const bool constant_weights = b.is_known(*w) && (bias < 0 || b.is_known(bias));
  const bool fits_dnnl = g->pad_end[0] >= g->output_padding[0] && g->pad_end[1] >= g->output_padding[1];
  if (b.mode() == KernelMode::fast && b.is_runtime(*x) && constant_weights && fits_dnnl) {
    if (is_pixel_block_deconv(*g)) plan_pixel_block_deconv(b, node, *g, *x, *w, bias, *out);
    else plan_dnnl(b, node, *g, *x, *w, bias, *out);
    return Ok{};
  }
  std::vector<int> inputs{*x, *w};
  if (bias >= 0) inputs.push_back(bias);
  const int64_t count = element_count(g->output_shape());
  b.add_naive(inputs, {{*out, g->output_shape()}},
              [geo = *g, has_bias = bias >= 0, post = node.post_ops, count](std::span<const float* const> in, std::span<float* const> o) {
                const float* bias_data = has_bias ? in[2] : nullptr;
                if (geo.transposed) conv_transpose_naive(geo, in[0], in[1], bias_data, o[0]);
                else conv_naive(geo, in[0], in[1], bias_data, o[0]);
                apply_eltwise_all(post, o[0], count);
              });
  return Ok{};
}

}  // namespace tolvo::nn::detail
