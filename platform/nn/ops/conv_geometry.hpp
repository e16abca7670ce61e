// Shapes and attributes of a 2-D convolution or transposed convolution, checked.
#pragma once

#include <array>
#include <string>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"

namespace tolvo::nn::detail {

struct ConvGeometry {
  bool transposed = false;
  int64_t batch = 0, in_channels = 0, out_channels = 0, groups = 1;
  std::array<int64_t, 2> in{}, out{}, kernel{}, stride{1, 1}, dilation{1, 1}, pad_begin{}, pad_end{}, output_padding{};
  Shape output_shape() const { return {batch, out_channels, out[0], out[1]}; }
};

Result<ConvGeometry, std::string> conv_geometry(const Node& node, const Shape& x, const Shape& w, const Shape* bias);

// Plain loops, NCHW; weights as the file stores them. `bias` may be null.
void conv_naive(const ConvGeometry& g, const float* x, const float* w, const float* bias, float* y);
void conv_transpose_naive(const ConvGeometry& g, const float* x, const float* w, const float* bias, float* y);

}  // namespace tolvo::nn::detail
