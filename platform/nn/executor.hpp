// Runs a loaded graph: plans per input shape (cached), one run at a time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <oneapi/dnnl/dnnl.hpp>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"
#include "platform/nn/model.hpp"
#include "platform/nn/plan.hpp"
#include "platform/nn/plan_cache.hpp"
#include "platform/nn/tensor.hpp"

namespace tolvo::nn::detail {

class Executor {
 public:
  Executor(Graph graph, KernelMode mode);
  Result<std::vector<Tensor>, std::string> run(const std::vector<Tensor>& inputs);
  Result<std::vector<KernelChoice>, std::string> kernels_for(const std::vector<Shape>& shapes);
  std::size_t cached_plans();
  bool has_plan(const std::vector<Shape>& shapes);
  // Bytes set aside for the values of runs, over all cached plans.
  std::size_t working_bytes();
  // Gives the pages of those bytes back to the system until the next run.
  void release_working_memory();
  const Graph& graph() const { return graph_; }

 private:
  Result<Plan*, std::string> plan_for(const std::vector<Shape>& shapes);
  void drop_values_held_in_kernel_layout();

  std::mutex mutex_;
  Graph graph_;
  KernelMode mode_;
  dnnl::engine engine_;
  PlanCache cache_;
  Workspace workspace_;
  std::vector<ConvertedWeights> converted_;
};

}  // namespace tolvo::nn::detail
