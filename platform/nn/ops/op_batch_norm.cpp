// BatchNormalization in inference form: a per-channel affine map from the stored statistics.
#include <cmath>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {

// Checks the node fully, then plans either a oneDNN primitive or a plain loop over precomputed
// per-channel factors.
Result<void, std::string> plan_batch_norm(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  // Outputs after the first are accepted only when their slots are unnamed.
  for (std::size_t i = 1; i < node.outputs.size(); ++i)
    if (node.outputs[i] >= 0) return Err{node.label() + ": training outputs are not supported"};
  auto eps = node.float_attr("epsilon", 1e-5f);
  if (!eps) return Err{eps.error()};
  const Shape shape = b.shape(*x);
  if (shape.size() < 2) return Err{node.label() + ": input must have a channel axis, got " + shape_text(shape)};
  const int64_t channels = shape[1];
  std::vector<std::vector<float>> params;
  // Inputs 1 to 4 land in params[0] to params[3] as scale, shift, mean and variance; both paths
  // below rely on that order.
  for (std::size_t i = 1; i <= 4; ++i) {
    auto t = known_input(b, node, i);
    if (!t) return Err{t.error()};
    if ((*t)->shape != Shape{channels})
      return Err{node.label() + ": parameter " + std::to_string(i) + " has shape " + shape_text((*t)->shape) + ", expected [" +
                 std::to_string(channels) + "]"};
    params.push_back((*t)->as_floats());
  }
  // A known input, a rank above 5 or another kernel mode goes to the plain loop below.
  if (b.mode() == KernelMode::fast && b.is_runtime(*x) && shape.size() <= 5) {
    const dnnl::memory::desc desc = b.value(*x).desc;
    // use_global_stats makes the primitive read the mean and variance it is given instead of
    // computing them from the batch.
    const auto flags = dnnl::normalization_flags::use_global_stats | dnnl::normalization_flags::use_scale |
                       dnnl::normalization_flags::use_shift;
    dnnl::batch_normalization_forward::desc d(dnnl::prop_kind::forward_inference, desc, *eps, flags);
    dnnl::batch_normalization_forward::primitive_desc pd(d, b.engine());
    const dnnl::memory::desc vec = plain_desc({channels});
    const int scale = b.pin(params[0], {channels}, vec), shift = b.pin(params[1], {channels}, vec);
    const int mean = b.pin(params[2], {channels}, vec), var = b.pin(params[3], {channels}, vec);
    // The output takes the input's descriptor, so the data keeps its layout through this step.
    b.define_runtime(*out, shape, desc);
    b.add_primitive(dnnl::batch_normalization_forward(pd),
                    {{DNNL_ARG_SRC, *x}, {DNNL_ARG_SCALE, scale}, {DNNL_ARG_SHIFT, shift}, {DNNL_ARG_MEAN, mean},
                     {DNNL_ARG_VARIANCE, var}, {DNNL_ARG_DST, *out}},
                    {*x, scale, shift, mean, var}, {*out});
    return Ok{};
  }
  std::vector<float> gain(static_cast<std::size_t>(channels)), offset(static_cast<std::size_t>(channels));
  for (int64_t c = 0; c < channels; ++c) {
    // Folds (x - mean) / sqrt(variance + eps) * scale + shift into gain * x + offset. With scale
    // 2, shift 1, mean 3, variance 4 and a negligible eps, gain is 1 and offset is -2, so x = 5
    // gives 3, as the full formula does. With a positive eps, a channel of zero variance does not
    // divide by zero.
    gain[c] = params[0][c] / std::sqrt(params[3][c] + *eps);
    offset[c] = params[1][c] - params[2][c] * gain[c];
  }
  // Counts the elements per channel: 16 for shape [2, 3, 4, 4], and 1 for a 2-D input, where the
  // loop does not run.
  int64_t inner = 1;
  for (std::size_t d = 2; d < shape.size(); ++d) inner *= shape[d];
  // The factors are captured by value, so the loop does not depend on this function's locals.
  b.add_naive({*x}, {{*out, shape}},
              [gain, offset, outer = shape[0], channels, inner](std::span<const float* const> in, std::span<float* const> o) {
                for (int64_t n = 0; n < outer; ++n)
                  for (int64_t c = 0; c < channels; ++c)
                    for (int64_t i = 0; i < inner; ++i) {
                      const int64_t at = (n * channels + c) * inner + i;
                      o[0][at] = in[0][at] * gain[c] + offset[c];
                    }
              });
  return Ok{};
}

}  // namespace tolvo::nn::detail
