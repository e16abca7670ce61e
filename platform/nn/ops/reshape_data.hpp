// Moves data between layouts by a table of source offsets, for known and run-time tensors alike.
#pragma once

#include <vector>

#include "platform/nn/graph.hpp"
#include "platform/nn/plan.hpp"

namespace tolvo::nn::detail {

// out[i] = in[table[i]]; an empty table means a straight copy under the new shape
// (or nothing, when the new shape is empty).
void plan_gather_table(PlanBuilder& b, int in, int out, const Shape& out_shape, std::vector<int64_t> table);

}  // namespace tolvo::nn::detail
