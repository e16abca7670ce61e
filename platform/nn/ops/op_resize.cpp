// Nearest-neighbour Resize (and the older Upsample), with the coordinate and rounding modes of the format.
#include <algorithm>
#include <cmath>

#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

// Plans nearest-neighbour resizing, from reading the node's scales or sizes to picking a kernel.
// ResizeGeometry carries the result of resize_geometry: input and output shapes, one scale per
// axis and the two mode names. Whole-number upscaling of run-time data in fast mode goes to
// oneDNN; everything else gets one source-index table per axis, filled by source_index while
// planning and read by resize_naive. The geometry must be checked for empty shapes before
// source_index is used.
struct ResizeGeometry {
  Shape in, out;
  std::vector<float> scales;
  std::string coordinates, rounding;
};

// Returns one scale per axis from wherever the operator and opset keep them. When sizes are given
// it also fills geo.out, which tells resize_geometry not to derive the output shape from the
// scales.
Result<std::vector<float>, std::string> read_scales(const PlanBuilder& b, const Node& node, ResizeGeometry& geo) {
  const int64_t opset = b.graph().opset;
  if (node.op == "Upsample" && opset < 9) {
    const Attribute* a = node.find("scales");
    if (!a || a->kind != Attribute::Kind::reals) return Err{node.label() + ": attribute 'scales' is missing"};
    return a->floats;
  }
  // Resize from opset 11 on has its scales at input 2 and may have sizes at input 3; Upsample and
  // earlier Resize have scales at input 1 and no sizes. If both are present, sizes win.
  const std::size_t scales_at = node.op == "Upsample" || opset < 11 ? 1 : 2;
  const int scales_id = node.input(scales_at), sizes_id = node.op == "Resize" && opset >= 11 ? node.input(3) : -1;
  if (sizes_id >= 0) {
    const HostTensor* sizes = b.known(sizes_id);
    if (!sizes) return Err{node.label() + ": 'sizes' must be known before the run"};
    std::vector<int64_t> out = sizes->as_ints();
    if (out.size() != geo.in.size()) return Err{node.label() + ": 'sizes' must give one size per dimension"};
    std::vector<float> scales;
    for (std::size_t d = 0; d < out.size(); ++d) {
      // The zero test on the input also protects the division below. An output size of 0 passes
      // here and is turned away later by plan_resize.
      if (out[d] < 0 || geo.in[d] == 0) return Err{node.label() + ": invalid output size"};
      // The scale is a rounded float quotient, e.g. 4 to 6 gives 1.5, so the exact requested size
      // has to be kept beside it.
      scales.push_back(static_cast<float>(out[d]) / static_cast<float>(geo.in[d]));
    }
    geo.out = out;
    return scales;
  }
  if (scales_id < 0) return Err{node.label() + ": neither scales nor sizes are given"};
  const HostTensor* scales = b.known(scales_id);
  if (!scales) return Err{node.label() + ": 'scales' must be known before the run"};
  return scales->as_floats();
}

// Gathers and checks everything the kernels need. geo.in must be set before read_scales, which
// compares sizes against it, and geo.out is filled either there or from the scales below.
Result<ResizeGeometry, std::string> resize_geometry(const PlanBuilder& b, const Node& node, const Shape& x) {
  ResizeGeometry geo;
  geo.in = x;
  auto mode = node.text_attr("mode", "nearest");
  auto coordinates = node.text_attr("coordinate_transformation_mode", "half_pixel");
  auto rounding = node.text_attr("nearest_mode", "round_prefer_floor");
  if (!mode) return Err{mode.error()};
  if (!coordinates) return Err{coordinates.error()};
  if (!rounding) return Err{rounding.error()};
  if (*mode != "nearest") return Err{node.label() + ": mode '" + *mode + "' is not supported (only nearest)"};
  // Upsample has its modes fixed here, so any such attributes on the node are ignored apart from
  // being read.
  geo.coordinates = node.op == "Upsample" ? "asymmetric" : *coordinates;
  geo.rounding = node.op == "Upsample" ? "floor" : *rounding;
  static const char* known_coordinates[] = {"asymmetric", "half_pixel", "pytorch_half_pixel", "align_corners", "tf_half_pixel_for_nn"};
  static const char* known_rounding[] = {"floor", "ceil", "round_prefer_floor", "round_prefer_ceil"};
  if (std::find(std::begin(known_coordinates), std::end(known_coordinates), geo.coordinates) == std::end(known_coordinates))
    return Err{node.label() + ": coordinate_transformation_mode '" + geo.coordinates + "' is not supported"};
  if (std::find(std::begin(known_rounding), std::end(known_rounding), geo.rounding) == std::end(known_rounding))
    return Err{node.label() + ": nearest_mode '" + geo.rounding + "' is not supported"};
  auto scales = read_scales(b, node, geo);
  if (!scales) return Err{scales.error()};
  if (scales->size() != x.size()) return Err{node.label() + ": 'scales' must give one factor per dimension"};
  geo.scales = *scales;
  // Still empty only when scales, not sizes, were given.
  if (geo.out.empty()) {
    for (std::size_t d = 0; d < x.size(); ++d) {
      const float s = geo.scales[d];
      // Written as !(s > 0) so that NaN is refused too. The upper limit keeps the conversion to
      // int64_t below from meeting absurd values.
      if (!(s > 0.0f) || !std::isfinite(s) || s > 4096.0f) return Err{node.label() + ": invalid scale factor"};
      // Partial elements are dropped: 5 elements at scale 1.5 give floor(7.5) = 7.
      geo.out.push_back(static_cast<int64_t>(std::floor(static_cast<double>(x[d]) * s)));
    }
  }
  if (auto count = checked_elements(geo.out); !count) return Err{node.label() + ": " + count.error()};
  return geo;
}

// Maps output position o on axis d to the input position it copies. Going from 2 to 4 elements
// with half_pixel and round_prefer_floor, the coordinates are -0.25, 0.25, 0.75 and 1.25, giving
// sources 0, 0, 1, 1.
int64_t source_index(const ResizeGeometry& geo, std::size_t d, int64_t o) {
  const double scale = geo.scales[d], in = static_cast<double>(geo.in[d]), out = static_cast<double>(geo.out[d]);
  double x;
  // align_corners makes the end points meet: from 3 to 5 elements, output 4 lands on 4 * 2 / 4 =
  // 2. Its test for out > 1 avoids dividing by zero.
  if (geo.coordinates == "asymmetric") x = o / scale;
  else if (geo.coordinates == "align_corners") x = out > 1 ? o * (in - 1) / (out - 1) : 0;
  else if (geo.coordinates == "tf_half_pixel_for_nn") x = (o + 0.5) / scale;
  else if (geo.coordinates == "pytorch_half_pixel") x = out > 1 ? (o + 0.5) / scale - 0.5 : 0;
  else x = (o + 0.5) / scale - 0.5;
  // std::round takes ties away from zero, so round_prefer_floor handles an exact half separately:
  // 2.5 gives 2, where round_prefer_ceil gives 3.
  double r;
  if (geo.rounding == "floor") r = std::floor(x);
  else if (geo.rounding == "ceil") r = std::ceil(x);
  else if (geo.rounding == "round_prefer_ceil") r = std::floor(x + 0.5);
  else r = x - std::floor(x) == 0.5 ? std::floor(x) : std::round(x);
  // Coordinates can fall outside the input, e.g. -0.25 under floor gives -1, which becomes 0. The
  // axis must hold at least one element, or the clamp bounds would cross.
  return std::clamp<int64_t>(static_cast<int64_t>(r), 0, geo.in[d] - 1);
}

void resize_naive(const std::vector<std::vector<int64_t>>& tables, const Shape& in, const Shape& out, const float* x, float* y) {
  const std::size_t rank = out.size();
  std::vector<int64_t> in_strides(rank, 1);
  for (std::size_t d = rank - 1; d-- > 0;) in_strides[d] = in_strides[d + 1] * in[d + 1];
  const int64_t count = element_count(out);
  for (int64_t i = 0; i < count; ++i) {
    int64_t rest = i, src = 0;
    // Splits the flat output index into coordinates, last axis first, and sums the source offsets.
    // For [1, 2] to [2, 4] with last-axis table 0, 0, 1, 1, element 6 is row 1, column 2 and reads
    // source element 1.
    for (std::size_t d = rank; d-- > 0;) {
      src += tables[d][rest % out[d]] * in_strides[d];
      rest /= out[d];
    }
    y[i] = x[src];
  }
}

// oneDNN's nearest resampling agrees with floor(o / k) for whole upscaling factors k.
bool whole_upscale(const ResizeGeometry& geo) {
  // The first two axes must be unscaled, which leaves one to three axes to resize.
  if (geo.in.size() < 3 || geo.in.size() > 5 || geo.scales[0] != 1.0f || geo.scales[1] != 1.0f) return false;
  if (geo.coordinates != "asymmetric" || geo.rounding != "floor") return false;
  // The sizes are compared exactly because a scale computed from sizes may have been rounded to a
  // whole number.
  for (std::size_t d = 2; d < geo.scales.size(); ++d)
    if (geo.scales[d] < 1.0f || geo.scales[d] != std::floor(geo.scales[d]) || geo.out[d] != geo.in[d] * static_cast<int64_t>(geo.scales[d]))
      return false;
  return true;
}

}  // namespace

Result<void, std::string> plan_resize(PlanBuilder& b, const Node& node) {
  auto x = float_input(b, node, 0);
  if (!x) return Err{x.error()};
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  auto geo = resize_geometry(b, node, b.shape(*x));
  if (!geo) return Err{geo.error()};
  if (element_count(geo->in) == 0 || element_count(geo->out) == 0) return Err{node.label() + ": empty input or output"};
  if (b.mode() == KernelMode::fast && b.is_runtime(*x) && whole_upscale(*geo)) {
    // The source is read in whatever layout it already has; format_tag::any lets oneDNN choose the
    // destination layout, and define_runtime must then record that choice for later readers.
    const dnnl::memory::desc src = b.value(*x).desc;
    const dnnl::memory::desc dst_any(to_dims(geo->out), dnnl::memory::data_type::f32, dnnl::memory::format_tag::any);
    dnnl::resampling_forward::desc d(dnnl::prop_kind::forward_inference, dnnl::algorithm::resampling_nearest, src, dst_any);
    dnnl::resampling_forward::primitive_desc pd(d, b.engine());
    b.define_runtime(*out, geo->out, pd.dst_desc());
    b.add_primitive(dnnl::resampling_forward(pd), {{DNNL_ARG_SRC, *x}, {DNNL_ARG_DST, *out}}, {*x}, {*out});
    return Ok{};
  }
  // Each axis maps independently, so a table per axis is enough: [1, 3, 4, 4] to [1, 3, 8, 8]
  // needs 20 entries instead of 192, and the mode names are compared only while planning.
  std::vector<std::vector<int64_t>> tables(geo->out.size());
  for (std::size_t d = 0; d < geo->out.size(); ++d)
    for (int64_t o = 0; o < geo->out[d]; ++o) tables[d].push_back(source_index(*geo, d, o));
  b.add_naive({*x}, {{*out, geo->out}}, [tables, in = geo->in, o_shape = geo->out](std::span<const float* const> in_p, std::span<float* const> o) {
    resize_naive(tables, in, o_shape, in_p[0], o[0]);
  });
  return Ok{};
}

}  // namespace tolvo::nn::detail
