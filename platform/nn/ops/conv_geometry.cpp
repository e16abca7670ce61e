/*
 * Turns a convolution node's attributes and tensor shapes into one checked ConvGeometry, and runs
 * convolutions from it with plain loops. conv_geometry settles groups and channels first, then
 * stride, dilation and padding, and last the output size, which depends on all of those.
 * conv_naive and conv_transpose_naive repeat none of its checks, so they need a geometry that it
 * accepted and buffers that match it. In the two-element arrays, index 0 is height and index 1 is
 * width.
 */
#include "platform/nn/ops/conv_geometry.hpp"

namespace tolvo::nn::detail {
namespace {

// Reads a height and width pair, using the fallback for both when the attribute is absent. Values
// above 1048576 are refused, which bounds the factors that later enter the size arithmetic.
Result<std::array<int64_t, 2>, std::string> pair_attr(const Node& node, const char* key, int64_t fallback, int64_t min) {
  auto v = node.ints_attr(key, {fallback, fallback});
  if (!v) return Err{v.error()};
  if (v->size() != 2) return Err{node.label() + ": attribute '" + key + "' must have 2 values (only 2-D is supported)"};
  for (int64_t x : *v)
    if (x < min || x > (int64_t{1} << 20)) return Err{node.label() + ": attribute '" + key + "' has the invalid value " + std::to_string(x)};
  return std::array<int64_t, 2>{(*v)[0], (*v)[1]};
}

}  // namespace

Result<ConvGeometry, std::string> conv_geometry(const Node& node, const Shape& x, const Shape& w, const Shape* bias) {
  ConvGeometry g;
  g.transposed = node.op == "ConvTranspose";
  const std::string label = node.label();
  if (x.size() != 4) return Err{label + ": input must be 4-D (N, C, H, W), got " + shape_text(x)};
  if (w.size() != 4) return Err{label + ": weights must be 4-D, got " + shape_text(w)};
  auto groups = node.int_attr("group", 1);
  if (!groups) return Err{groups.error()};
  // The upper bound x[1] also rejects an input with zero channels, since no count is both at least
  // 1 and at most 0. The divisions by groups and by channels per group rely on this.
  if (*groups < 1 || *groups > x[1] || *groups > (int64_t{1} << 20)) return Err{label + ": invalid group count " + std::to_string(*groups)};
  g.groups = *groups;
  g.batch = x[0];
  g.in_channels = x[1];
  g.in = {x[2], x[3]};
  g.kernel = {w[2], w[3]};
  if (g.in_channels % g.groups) return Err{label + ": input channels " + std::to_string(g.in_channels) + " are not divisible by the group count"};
  if (g.transposed) {
    if (w[0] != g.in_channels) return Err{label + ": weights " + shape_text(w) + " do not match input channels " + std::to_string(g.in_channels)};
    // Transposed weights are laid out as (input channels, output channels per group, height,
    // width). Weights [8, 3, 4, 4] with 2 groups therefore give 6 output channels.
    g.out_channels = w[1] * g.groups;
  } else {
    // Ordinary weights swap the two roles: output channels come first, then input channels per
    // group. With 8 input channels and 2 groups, w[1] must be 4.
    if (w[1] * g.groups != g.in_channels)
      return Err{label + ": weights " + shape_text(w) + " do not match input channels " + std::to_string(g.in_channels) + " in " +
                 std::to_string(g.groups) + " groups"};
    if (w[0] % g.groups) return Err{label + ": output channels are not divisible by the group count"};
    g.out_channels = w[0];
  }
  if (g.kernel[0] < 1 || g.kernel[1] < 1) return Err{label + ": empty kernel " + shape_text(w)};
  // The attribute is optional and redundant, because the kernel size is taken from the weights;
  // when present it must agree with them.
  if (auto ks = node.ints_attr("kernel_shape", {}); !ks) return Err{ks.error()};
  else if (!ks->empty() && (ks->size() != 2 || (*ks)[0] != g.kernel[0] || (*ks)[1] != g.kernel[1]))
    return Err{label + ": kernel_shape does not match the weights " + shape_text(w)};
  if (bias && (bias->size() != 1 || (*bias)[0] != g.out_channels))
    return Err{label + ": bias " + shape_text(*bias) + " does not match " + std::to_string(g.out_channels) + " output channels"};

  auto stride = pair_attr(node, "strides", 1, 1);
  if (!stride) return Err{stride.error()};
  auto dilation = pair_attr(node, "dilations", 1, 1);
  if (!dilation) return Err{dilation.error()};
  g.stride = *stride;
  g.dilation = *dilation;
  auto pads = node.ints_attr("pads", {0, 0, 0, 0});
  if (!pads) return Err{pads.error()};
  if (pads->size() != 4) return Err{label + ": attribute 'pads' must have 4 values"};
  for (int64_t p : *pads)
    if (p < 0 || p > (int64_t{1} << 20)) return Err{label + ": invalid padding " + std::to_string(p)};
  // The four values hold both begin pads first and then both end pads: top, left, bottom, right.
  g.pad_begin = {(*pads)[0], (*pads)[1]};
  g.pad_end = {(*pads)[2], (*pads)[3]};
  auto auto_pad = node.text_attr("auto_pad", "NOTSET");
  if (!auto_pad) return Err{auto_pad.error()};
  // Any mode other than NOTSET replaces the explicit pads read above.
  if (*auto_pad == "VALID") {
    g.pad_begin = g.pad_end = {0, 0};
  } else if (*auto_pad == "SAME_UPPER" || *auto_pad == "SAME_LOWER") {
    if (g.transposed) return Err{label + ": auto_pad " + *auto_pad + " is not supported"};
    for (int d = 0; d < 2; ++d) {
      // SAME makes the output the input size divided by the stride, rounded up. For input 224,
      // kernel 3, stride 2 and dilation 1, out is 112 and total is 111 * 2 + 3 - 224 = 1.
      // SAME_UPPER puts that odd pixel at the end, SAME_LOWER at the beginning. The clamp to 0
      // matters when the stride exceeds the kernel: kernel 1 would give -1 here.
      int64_t out = (g.in[d] + g.stride[d] - 1) / g.stride[d];
      int64_t total = std::max<int64_t>((out - 1) * g.stride[d] + (g.kernel[d] - 1) * g.dilation[d] + 1 - g.in[d], 0);
      g.pad_begin[d] = *auto_pad == "SAME_UPPER" ? total / 2 : total - total / 2;
      g.pad_end[d] = total - g.pad_begin[d];
    }
  } else if (*auto_pad != "NOTSET") {
    return Err{label + ": unknown auto_pad '" + *auto_pad + "'"};
  }
  if (g.transposed) {
    if (node.find("output_shape")) return Err{label + ": attribute 'output_shape' is not supported"};
    auto op = pair_attr(node, "output_padding", 0, 0);
    if (!op) return Err{op.error()};
    g.output_padding = *op;
    for (int d = 0; d < 2; ++d) {
      if (g.output_padding[d] >= std::max(g.stride[d], g.dilation[d])) return Err{label + ": output_padding is too large"};
      // Inverts the size formula of the forward convolution. Input 4, stride 2, kernel 4 and pads
      // 1 and 1 give 2 * 3 + 0 + 3 + 1 - 1 - 1 = 8. Large pads can make this zero or negative,
      // which the check after the branches rejects.
      g.out[d] = g.stride[d] * (g.in[d] - 1) + g.output_padding[d] + (g.kernel[d] - 1) * g.dilation[d] + 1 - g.pad_begin[d] -
                 g.pad_end[d];
    }
  } else {
    for (int d = 0; d < 2; ++d) {
      int64_t span = (g.kernel[d] - 1) * g.dilation[d] + 1;
      int64_t padded = g.in[d] + g.pad_begin[d] + g.pad_end[d];
      // Input 7 with pads 1 and 1, kernel 3 and stride 2 gives (9 - 3) / 2 + 1 = 4. The comparison
      // with span is needed because integer division truncates toward zero: padded 2 and span 3
      // would give -1 / 2 + 1 = 1, an output that does not exist.
      g.out[d] = padded < span ? 0 : (padded - span) / g.stride[d] + 1;
    }
  }
  if (g.out[0] < 1 || g.out[1] < 1)
    return Err{label + ": input " + shape_text(x) + " is too small for kernel " + shape_text(w) + " (output would be empty)"};
  if (auto count = checked_elements(g.output_shape()); !count) return Err{label + ": " + count.error()};
  return g;
}

// Gathers: each output element sums the inputs under its kernel window, restricted to the channels
// of its own group.
void conv_naive(const ConvGeometry& g, const float* x, const float* w, const float* bias, float* y) {
  const int64_t icg = g.in_channels / g.groups, ocg = g.out_channels / g.groups;
  for (int64_t n = 0; n < g.batch; ++n)
    for (int64_t oc = 0; oc < g.out_channels; ++oc) {
      const int64_t group = oc / ocg;
      for (int64_t oy = 0; oy < g.out[0]; ++oy)
        for (int64_t ox = 0; ox < g.out[1]; ++ox) {
          float sum = bias ? bias[oc] : 0.0f;
          for (int64_t ic = 0; ic < icg; ++ic)
            for (int64_t ky = 0; ky < g.kernel[0]; ++ky) {
              const int64_t iy = oy * g.stride[0] - g.pad_begin[0] + ky * g.dilation[0];
              // Positions in the padding count as zero, so they are skipped rather than read.
              if (iy < 0 || iy >= g.in[0]) continue;
              for (int64_t kx = 0; kx < g.kernel[1]; ++kx) {
                const int64_t ix = ox * g.stride[1] - g.pad_begin[1] + kx * g.dilation[1];
                if (ix < 0 || ix >= g.in[1]) continue;
                const float xv = x[((n * g.in_channels + group * icg + ic) * g.in[0] + iy) * g.in[1] + ix];
                const float wv = w[((oc * icg + ic) * g.kernel[0] + ky) * g.kernel[1] + kx];
                sum += xv * wv;
              }
            }
          y[((n * g.out_channels + oc) * g.out[0] + oy) * g.out[1] + ox] = sum;
        }
    }
}

// Scatters: each input element adds a scaled copy of the kernel to the output, and copies overlap
// where the stride is smaller than the kernel's extent.
void conv_transpose_naive(const ConvGeometry& g, const float* x, const float* w, const float* bias, float* y) {
  const int64_t icg = g.in_channels / g.groups, ocg = g.out_channels / g.groups;
  const int64_t plane = g.out[0] * g.out[1];
  // The output must start at the bias, or at zero, before the main loop, which only adds to it.
  // The caller need not clear y.
  for (int64_t n = 0; n < g.batch; ++n)
    for (int64_t oc = 0; oc < g.out_channels; ++oc)
      for (int64_t i = 0; i < plane; ++i) y[(n * g.out_channels + oc) * plane + i] = bias ? bias[oc] : 0.0f;
  for (int64_t n = 0; n < g.batch; ++n)
    for (int64_t ic = 0; ic < g.in_channels; ++ic) {
      const int64_t group = ic / icg;
      for (int64_t iy = 0; iy < g.in[0]; ++iy)
        for (int64_t ix = 0; ix < g.in[1]; ++ix) {
          const float xv = x[((n * g.in_channels + ic) * g.in[0] + iy) * g.in[1] + ix];
          for (int64_t o = 0; o < ocg; ++o) {
            const int64_t oc = group * ocg + o;
            for (int64_t ky = 0; ky < g.kernel[0]; ++ky) {
              const int64_t oy = iy * g.stride[0] - g.pad_begin[0] + ky * g.dilation[0];
              // Begin and end pads crop the transposed output, so contributions landing outside it
              // are dropped.
              if (oy < 0 || oy >= g.out[0]) continue;
              for (int64_t kx = 0; kx < g.kernel[1]; ++kx) {
                const int64_t ox = ix * g.stride[1] - g.pad_begin[1] + kx * g.dilation[1];
                if (ox < 0 || ox >= g.out[1]) continue;
                y[((n * g.out_channels + oc) * g.out[0] + oy) * g.out[1] + ox] +=
                    xv * w[((ic * ocg + o) * g.kernel[0] + ky) * g.kernel[1] + kx];
              }
            }
          }
        }
    }
}

}  // namespace tolvo::nn::detail
