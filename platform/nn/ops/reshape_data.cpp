/*
 * Carries out a table-driven copy either now or later. Known input is gathered while planning and
 * its output becomes known, keeping the element type; run-time input gets a naive float kernel
 * that owns its table.
 */
#include "platform/nn/ops/reshape_data.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/nn/limits.hpp"

namespace tolvo::nn::detail {

void plan_gather_table(PlanBuilder& b, int in, int out, const Shape& out_shape, std::vector<int64_t> table) {
  if (const HostTensor* k = b.known(in)) {
    HostTensor result;
    result.dtype = k->dtype;
    result.shape = out_shape;
    // Equal counts are required for the straight copy; an empty table with an empty new shape
    // falls through to the loops and yields no elements.
    if (table.empty() && element_count(out_shape) == element_count(k->shape)) {
      result.floats = k->floats;
      result.ints = k->ints;
    } else if (k->is_float()) {
      for (int64_t i : table) result.floats.push_back(k->floats[i]);
    } else {
      for (int64_t i : table) result.ints.push_back(k->ints[i]);
    }
    b.set_known(out, std::move(result));
    return;
  }
  const int64_t count = element_count(out_shape);
  if (count == 0) table.clear();
  // The plan keeps the table for its life: offsets within one tensor fit in 32 bits, half the bytes.
  static_assert(limits::max_elements <= std::numeric_limits<int32_t>::max());
  // Held by shared_ptr so that copies of the kernel's std::function share one table instead of
  // duplicating it.
  auto shared = std::make_shared<const std::vector<int32_t>>(table.begin(), table.end());
  table = {};
  b.add_naive({in}, {{out, out_shape}}, [shared, count](std::span<const float* const> i, std::span<float* const> o) {
    if (shared->empty()) {
      std::copy(i[0], i[0] + count, o[0]);
      return;
    }
    const int32_t* t = shared->data();
    for (int64_t k = 0; k < count; ++k) o[0][k] = i[0][t[k]];
  });
}

}  // namespace tolvo::nn::detail
