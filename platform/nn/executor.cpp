#include "platform/nn/executor.hpp"

#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/nn/limits.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {

namespace {

// oneDNN's kernel cache is one per process; a capacity named in its own environment variable is left as it is.
void keep_few_spare_kernels() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::getenv("ONEDNN_PRIMITIVE_CACHE_CAPACITY") == nullptr) {
      dnnl::set_primitive_cache_capacity(limits::spare_kernels);
    }
  });
}

}  // namespace

Executor::Executor(Graph graph, KernelMode mode)
    : graph_(std::move(graph)), mode_(mode), engine_(dnnl::engine::kind::cpu, 0), cache_(limits::cached_plans) {
  keep_few_spare_kernels();
}

Result<Plan*, std::string> Executor::plan_for(const std::vector<Shape>& shapes) {
  if (Plan* plan = cache_.find(shapes)) return plan;
  PlanBuilder builder(graph_, mode_, engine_, &converted_);
  if (auto r = builder.set_inputs(shapes); !r) return Err{r.error()};
  for (const Node& node : graph_.nodes)
    if (auto r = plan_node(builder, node); !r) return Err{r.error()};
  auto plan = builder.finish();
  if (!plan) return Err{plan.error()};
  drop_values_held_in_kernel_layout();
  return cache_.insert(shapes, std::move(*plan));
}

// A constant converted as it stands is read again only by a plan that needs it in another arrangement, which
// restores it from the converted copy; the decoded values beside that copy would hold the weights twice. Constants
// of one value stay: the graph's activation bounds read them directly, and they cost nothing.
void Executor::drop_values_held_in_kernel_layout() {
  for (const ConvertedWeights& c : converted_) {
    std::optional<HostTensor>& constant = graph_.constants[c.value];
    if (c.variant != 0 || !constant || !constant->is_float() || constant->floats.size() <= 1) continue;
    constant->floats = std::vector<float>();
    constant->values_in_kernel_layout = true;
  }
}

Result<std::vector<Tensor>, std::string> Executor::run(const std::vector<Tensor>& inputs) {
  std::vector<Shape> shapes;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto count = checked_elements(inputs[i].shape);
    if (!count) return Err{"input " + std::to_string(i) + ": " + count.error()};
    if (static_cast<int64_t>(inputs[i].data.size()) != *count)
      return Err{"input " + std::to_string(i) + " has " + std::to_string(inputs[i].data.size()) + " values, its shape " +
                 shape_text(inputs[i].shape) + " needs " + std::to_string(*count)};
    shapes.push_back(inputs[i].shape);
  }
  std::lock_guard lock(mutex_);
  try {
    auto plan = plan_for(shapes);
    if (!plan) return Err{plan.error()};
    return (*plan)->run(inputs, workspace_);
  } catch (const dnnl::error& e) {
    return Err{std::string("inference kernel failed: ") + e.what()};
  } catch (const std::bad_alloc&) {
    return Err{std::string("out of memory while running the model")};
  } catch (const std::exception& e) {
    return Err{std::string("inference failed: ") + e.what()};
  }
}

Result<std::vector<KernelChoice>, std::string> Executor::kernels_for(const std::vector<Shape>& shapes) {
  for (const Shape& shape : shapes)
    if (auto count = checked_elements(shape); !count) return Err{count.error()};
  std::lock_guard lock(mutex_);
  try {
    auto plan = plan_for(shapes);
    if (!plan) return Err{plan.error()};
    return (*plan)->kernels();
  } catch (const dnnl::error& e) {
    return Err{std::string("inference kernel failed: ") + e.what()};
  } catch (const std::bad_alloc&) {
    return Err{std::string("out of memory while compiling the model")};
  } catch (const std::exception& e) {
    return Err{std::string("compiling the model failed: ") + e.what()};
  }
}

std::size_t Executor::cached_plans() {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

bool Executor::has_plan(const std::vector<Shape>& shapes) {
  std::lock_guard lock(mutex_);
  return cache_.contains(shapes);
}

std::size_t Executor::working_bytes() {
  std::lock_guard lock(mutex_);
  return workspace_.bytes();
}

void Executor::release_working_memory() {
  std::lock_guard lock(mutex_);
  workspace_.release_pages();
}

}  // namespace tolvo::nn::detail
