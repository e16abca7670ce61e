// A graph compiled for one set of input shapes: concrete shapes, memory layouts, kernels in order and
// buffers reused between values whose lifetimes do not overlap. Built once per shape, run many times.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <oneapi/dnnl/dnnl.hpp>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"
#include "platform/nn/model.hpp"
#include "platform/nn/tensor.hpp"

namespace tolvo::nn::detail {

// fast: oneDNN kernels with fused activations and blocked layouts.
// reference: plain loops on the unrewritten graph, to check the fast path against.
enum class KernelMode { fast, reference };

using NaiveKernel = std::function<void(std::span<const float* const> in, std::span<float* const> out)>;

struct PlanValue {
  DType dtype = DType::f32;
  Shape shape;
  bool defined = false;
  const HostTensor* known = nullptr;  // contents fixed before any run; valid while planning only
  bool runtime = false;             // float data produced during a run
  dnnl::memory::desc desc;          // layout of runtime data
  dnnl::memory pinned;              // plan-owned data (weights in kernel layout)
};

struct Step {
  std::vector<int> reads;
  std::vector<int> writes;
  std::optional<dnnl::primitive> primitive;
  std::vector<std::pair<int, int>> args;  // oneDNN argument id -> value
  // Arguments that see their value's data through another descriptor of the same bytes.
  std::vector<std::pair<int, dnnl::memory::desc>> views;
  NaiveKernel naive;
  // Bound when the plan is finished.
  std::unordered_map<int, dnnl::memory> bound;
  std::vector<const float*> in_ptrs;
  std::vector<float*> out_ptrs;
};

// Bytes for the values of runs, shared by the plans of one executor: they run one at a time, so one block
// the size of the largest plan's need serves them all. Mapped from the system rather than the heap, so that
// between runs its pages can go back without moving it.
class Workspace {
 public:
  Workspace() = default;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace();

  // A block of at least `bytes`; a larger need replaces the block (plans rebind on their next run).
  std::byte* reserve(std::size_t bytes);
  // Gives the block's pages back to the system; the next run touches them in again, zeroed. Values never
  // live from one run to the next.
  void release_pages();
  std::size_t bytes() const { return bytes_; }

 private:
  std::byte* block_ = nullptr;
  std::size_t bytes_ = 0;
};

class Plan {
 public:
  Plan(dnnl::engine engine, std::vector<PlanValue> values, std::vector<Step> steps, std::vector<int> inputs,
       std::vector<int> outputs);
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
  Result<std::vector<Tensor>, std::string> run(const std::vector<Tensor>& inputs, Workspace& workspace);
  // What a run needs of the workspace.
  std::size_t buffer_bytes() const { return buffer_bytes_; }
  std::vector<KernelChoice> kernels() const;

 private:
  void assign_buffers(const std::vector<PlanValue>& values);
  void bind_to(std::byte* base);
  void choose_inputs_by_reference();

  dnnl::engine engine_;
  dnnl::stream stream_;
  std::vector<Step> steps_;
  std::vector<int> inputs_;
  std::vector<int> outputs_;
  // Of the values only these shapes are read once the buffers are assigned; the rest of the planning values (a
  // memory descriptor each, a megabyte or more per plan for the recognition network) go with the constructor.
  std::vector<Shape> input_shapes_;
  std::vector<Shape> output_shapes_;
  std::vector<dnnl::memory> memories_;
  // Per input: whether only oneDNN kernels read it, through its memory object, so a run can point that object at
  // the caller's data instead of copying it (a plain loop holds the buffer's address from binding).
  std::vector<bool> input_by_reference_;
  // Where each workspace value lives, from the workspace's start.
  std::vector<std::optional<std::size_t>> offset_of_;
  std::byte* bound_base_ = nullptr;
  std::size_t buffer_bytes_ = 0;
};

dnnl::memory::desc plain_desc(const Shape& shape);
dnnl::memory::dims to_dims(const Shape& shape);

// Weights already converted to a kernel's layout, kept by the executor for all its plans so that a
// new input size does not convert them again.
struct ConvertedWeights {
  int value;    // the graph constant they came from
  int variant;  // which rearrangement of it (e.g. transposed for deconvolution)
  dnnl::memory::desc desc;
  dnnl::memory memory;
};

class PlanBuilder {
 public:
  PlanBuilder(const Graph& graph, KernelMode mode, dnnl::engine engine, std::vector<ConvertedWeights>* converted = nullptr);

  // Declares the graph inputs with the shapes of this run.
  Result<void, std::string> set_inputs(const std::vector<Shape>& shapes);
  Result<std::unique_ptr<Plan>, std::string> finish();

  KernelMode mode() const { return mode_; }
  const dnnl::engine& engine() const { return engine_; }
  const Graph& graph() const { return graph_; }

  // Input `index` of `node`, which must exist and be defined.
  Result<int, std::string> input(const Node& node, std::size_t index) const;
  const PlanValue& value(int id) const { return values_[id]; }
  const Shape& shape(int id) const { return values_[id].shape; }
  // The contents of a value fixed before the run, or null. A constant whose values only a kernel-layout copy
  // holds gets them back from that copy for this plan; to ask whether a value is known, use is_known.
  const HostTensor* known(int id) const;
  bool is_known(int id) const { return id >= 0 && values_[id].known; }
  bool is_runtime(int id) const { return values_[id].runtime; }

  void set_known(int id, HostTensor tensor);
  // Declares a float value produced during a run, in the given layout (plain when omitted).
  void define_runtime(int id, Shape shape, std::optional<dnnl::memory::desc> desc = std::nullopt);
  int new_runtime(Shape shape, std::optional<dnnl::memory::desc> desc = std::nullopt);

  // The value's data in layout `desc`: runtime data is reordered by a step, known data is
  // converted once now.
  int in_layout(int id, const dnnl::memory::desc& desc);
  int plain(int id) { return in_layout(id, plain_desc(shape(id))); }
  // Plan-owned data (weights) given in plain row-major order for `shape`, stored in layout `desc`.
  int pin(const std::vector<float>& data, const Shape& shape, const dnnl::memory::desc& desc);
  // Like pin, for data derived from graph constant `value`: converted once per executor. Variant 0 must be the
  // constant's own values in their own order, so that the executor can drop the decoded values and restore them
  // from that copy.
  int pin_weights(int value, int variant, const std::function<std::vector<float>()>& data, const Shape& shape,
                  const dnnl::memory::desc& desc);

  void add_primitive(dnnl::primitive primitive, std::vector<std::pair<int, int>> args, std::vector<int> reads,
                     std::vector<int> writes, std::vector<std::pair<int, dnnl::memory::desc>> views = {});
  // Loops over plain data. With every input known, runs at once and the outputs become known.
  void add_naive(const std::vector<int>& inputs, const std::vector<std::pair<int, Shape>>& outputs, NaiveKernel kernel);
  // A loop that reads runtime inputs in whatever layout they have (the kernel knows it) and writes plain outputs.
  void add_raw_loop(const std::vector<int>& inputs, const std::vector<std::pair<int, Shape>>& outputs, NaiveKernel kernel);

 private:
  int add_value();
  HostTensor restore_constant(int id) const;
  const Graph& graph_;
  KernelMode mode_;
  dnnl::engine engine_;
  std::vector<PlanValue> values_;
  std::vector<Step> steps_;
  std::vector<int> input_ids_;
  std::vector<ConvertedWeights>* converted_;
  std::deque<HostTensor> computed_;  // known values made while planning (stable addresses)
  // Graph constants' values brought back from their kernel-layout copies for this plan, by value id.
  mutable std::unordered_map<int, HostTensor> restored_;
  struct Conversion {
    int from;
    dnnl::memory::desc desc;
    int to;
  };
  std::vector<Conversion> conversions_;
};

}  // namespace tolvo::nn::detail
