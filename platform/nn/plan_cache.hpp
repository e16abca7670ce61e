// Compiled plans by input shapes, least recently used dropped first, so repeated runs at the same
// size reuse their oneDNN primitives, weights in kernel layout and buffers.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/nn/plan.hpp"

namespace tolvo::nn::detail {

class PlanCache {
 public:
  explicit PlanCache(std::size_t capacity) : capacity_(capacity) {}
  Plan* find(const std::vector<Shape>& shapes);
  Plan* insert(std::vector<Shape> shapes, std::unique_ptr<Plan> plan);
  std::size_t size() const { return entries_.size(); }
  // Whether a plan for `shapes` is kept, without counting as a use.
  bool contains(const std::vector<Shape>& shapes) const;

 private:
  std::size_t capacity_;
  std::list<std::pair<std::vector<Shape>, std::unique_ptr<Plan>>> entries_;  // most recent first
};

}  // namespace tolvo::nn::detail
