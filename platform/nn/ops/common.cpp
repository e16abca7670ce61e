/*
 * Guards for the planning functions: a missing output, non-float input or value unknown at
 * planning becomes an error naming the node, so a caller can stop early and otherwise use the id
 * or tensor directly.
 */
#include "platform/nn/ops/common.hpp"

namespace tolvo::nn::detail {

Result<int, std::string> output_of(const Node& node, std::size_t index) {
  // A negative id marks an output slot the node leaves unnamed.
  if (index >= node.outputs.size() || node.outputs[index] < 0)
    return Err{node.label() + ": output " + std::to_string(index) + " is missing"};
  return node.outputs[index];
}

Result<int, std::string> float_input(const PlanBuilder& b, const Node& node, std::size_t index) {
  auto id = b.input(node, index);
  if (!id) return id;
  if (b.value(*id).dtype != DType::f32)
    return Err{node.label() + ": input " + std::to_string(index) + " must be a float tensor, not " + dtype_name(b.value(*id).dtype)};
  return id;
}

Result<const HostTensor*, std::string> known_input(const PlanBuilder& b, const Node& node, std::size_t index) {
  auto id = b.input(node, index);
  if (!id) return Err{id.error()};
  const HostTensor* t = b.known(*id);
  // On success the pointer is therefore not null.
  if (!t) return Err{node.label() + ": input " + std::to_string(index) + " must be known before the run (a constant)"};
  return t;
}

}  // namespace tolvo::nn::detail
