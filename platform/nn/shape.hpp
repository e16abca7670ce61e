// Shape arithmetic with overflow and size checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::nn {

using Shape = std::vector<int64_t>;

// Number of elements, refusing negative dimensions and anything above limits::max_elements.
Result<int64_t, std::string> checked_elements(const Shape& shape);
// Element count of a shape already known to be valid.
int64_t element_count(const Shape& shape);
std::string shape_text(const Shape& shape);
// Numpy-style broadcast of two shapes.
Result<Shape, std::string> broadcast_shapes(const Shape& a, const Shape& b);
// Row-major strides of `shape`, aligned to the right end of `out` with zero strides for broadcast axes.
std::vector<int64_t> broadcast_strides(const Shape& shape, const Shape& out);
// Resolves a possibly negative axis against a rank.
Result<int64_t, std::string> normalize_axis(int64_t axis, int64_t rank);

}  // namespace tolvo::nn
