// The tensor type that crosses the inference API: float data, row-major (NCHW for images).
#pragma once

#include <cstdint>
#include <vector>

namespace tolvo::nn {

struct Tensor {
  std::vector<int64_t> shape;
  std::vector<float> data;
};

}  // namespace tolvo::nn
