/*
 * Finds compiled plans by their exact list of input shapes, moving a hit to the front so that
 * insert trims the longest unused from the back.
 */
#include "platform/nn/plan_cache.hpp"

namespace tolvo::nn::detail {

Plan* PlanCache::find(const std::vector<Shape>& shapes) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == shapes) {
      // Splicing relinks the node without moving the plan, so Plan pointers handed out earlier
      // stay valid.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().second.get();
    }
  return nullptr;
}

bool PlanCache::contains(const std::vector<Shape>& shapes) const {
  for (const auto& entry : entries_)
    if (entry.first == shapes) return true;
  return false;
}

Plan* PlanCache::insert(std::vector<Shape> shapes, std::unique_ptr<Plan> plan) {
  entries_.emplace_front(std::move(shapes), std::move(plan));
  while (entries_.size() > capacity_) entries_.pop_back();
  return entries_.front().second.get();
}

}  // namespace tolvo::nn::detail
