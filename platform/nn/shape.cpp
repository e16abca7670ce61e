/*
 * Computes element counts, broadcasting and axis positions from plain lists of dimensions. Shapes
 * from outside go through checked_elements first; element_count then multiplies without checks and
 * relies on that.
 */
#include "platform/nn/shape.hpp"

#include "platform/nn/limits.hpp"

namespace tolvo::nn {

Result<int64_t, std::string> checked_elements(const Shape& shape) {
  if (shape.size() > limits::max_rank) return Err{"tensor rank " + std::to_string(shape.size()) + " exceeds the limit"};
  int64_t count = 1;
  for (int64_t d : shape) {
    if (d < 0) return Err{"negative dimension in shape " + shape_text(shape)};
    if (d > limits::max_dim) return Err{"dimension too large in shape " + shape_text(shape)};
    // Dividing the limit avoids overflowing the product: with a limit of 100 and a count of 30, a
    // dimension of 4 is refused because 100 / 4 is 25.
    if (d != 0 && count > limits::max_elements / d) return Err{"tensor of shape " + shape_text(shape) + " is too large"};
    count *= d;
  }
  if (count > limits::max_elements) return Err{"tensor of shape " + shape_text(shape) + " is too large"};
  return count;
}

int64_t element_count(const Shape& shape) {
  int64_t count = 1;
  for (int64_t d : shape) count *= d;
  return count;
}

std::string shape_text(const Shape& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

Result<Shape, std::string> broadcast_shapes(const Shape& a, const Shape& b) {
  std::size_t rank = std::max(a.size(), b.size());
  Shape out(rank);
  for (std::size_t i = 0; i < rank; ++i) {
    int64_t da = i < rank - a.size() ? 1 : a[i - (rank - a.size())];
    int64_t db = i < rank - b.size() ? 1 : b[i - (rank - b.size())];
    if (da != db && da != 1 && db != 1)
      return Err{"shapes " + shape_text(a) + " and " + shape_text(b) + " cannot be broadcast"};
    // Missing leading dimensions count as 1, so [4, 1, 3] and [2, 3] give [4, 2, 3]. A 1 against a
    // 0 gives 0.
    out[i] = da == 1 ? db : da;
  }
  return out;
}

// The shape may not have more dimensions than out. For [2, 1, 3] inside [4, 2, 5, 3] the strides
// are [0, 3, 0, 1]; a zero stride rereads the same element along that axis.
std::vector<int64_t> broadcast_strides(const Shape& shape, const Shape& out) {
  std::vector<int64_t> strides(out.size(), 0);
  int64_t stride = 1;
  for (std::size_t k = 0; k < shape.size(); ++k) {
    std::size_t i = shape.size() - 1 - k;
    std::size_t o = out.size() - 1 - k;
    strides[o] = shape[i] == 1 ? 0 : stride;
    stride *= shape[i];
  }
  return strides;
}

Result<int64_t, std::string> normalize_axis(int64_t axis, int64_t rank) {
  // With rank 4, -1 becomes 3 and -4 becomes 0, while 4 is refused. Rank 0 accepts no axis.
  if (axis < -rank || axis >= rank)
    return Err{"axis " + std::to_string(axis) + " is out of range for rank " + std::to_string(rank)};
  return axis < 0 ? axis + rank : axis;
}

}  // namespace tolvo::nn
