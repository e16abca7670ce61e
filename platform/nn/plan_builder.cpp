/*
 * Turns a graph and concrete input shapes into a Plan: a list of steps over numbered values, each
 * either known while planning or produced at run time. The constructor marks graph constants as
 * known and set_inputs defines the runtime inputs; the add methods then append steps in execution
 * order, and finish moves the result into a Plan. Values live in values_ and are addressed by
 * index, since that vector grows during planning. Converted weights go through a list the caller
 * passes in, so one builder can pick up what another has already converted.
 */
#include "platform/nn/plan.hpp"

#include <cstring>
#include <stdexcept>

namespace tolvo::nn::detail {

dnnl::memory::dims to_dims(const Shape& shape) {
  // A scalar has an empty shape but still holds one element, so it is described as a single
  // dimension of size 1.
  if (shape.empty()) return {1};
  return dnnl::memory::dims(shape.begin(), shape.end());
}

dnnl::memory::desc plain_desc(const Shape& shape) {
  dnnl::memory::dims dims = to_dims(shape);
  dnnl::memory::dims strides(dims.size());
  int64_t stride = 1;
  for (std::size_t k = dims.size(); k-- > 0;) {
    strides[k] = stride;
    // A zero dimension counts as 1 here so that the outer strides stay positive: {2, 3, 4} gives
    // strides {12, 4, 1}, and {2, 0, 4} gives {4, 4, 1}.
    stride *= std::max<int64_t>(dims[k], 1);
  }
  return dnnl::memory::desc(dims, dnnl::memory::data_type::f32, strides);
}

PlanBuilder::PlanBuilder(const Graph& graph, KernelMode mode, dnnl::engine engine, std::vector<ConvertedWeights>* converted)
    : graph_(graph), mode_(mode), engine_(std::move(engine)), values_(graph.names.size()), converted_(converted) {
  for (std::size_t id = 0; id < graph.constants.size(); ++id)
    if (graph.constants[id]) {
      values_[id].defined = true;
      values_[id].dtype = graph.constants[id]->dtype;
      values_[id].shape = graph.constants[id]->shape;
      // This points into the caller's graph, so the graph has to stay alive and its constants in
      // place while planning goes on.
      values_[id].known = &*graph.constants[id];
    }
}

Result<void, std::string> PlanBuilder::set_inputs(const std::vector<Shape>& shapes) {
  if (shapes.size() != graph_.inputs.size())
    return Err{"the model takes " + std::to_string(graph_.inputs.size()) + " inputs, " + std::to_string(shapes.size()) +
               " were given"};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const GraphInput& in = graph_.inputs[i];
    const std::string label = "input '" + graph_.names[in.value] + "'";
    auto count = checked_elements(shapes[i]);
    if (!count) return Err{label + ": " + count.error()};
    // An input declared without dimensions accepts any rank; a negative declared dimension accepts
    // any size, while zero and above must match exactly.
    if (!in.dims.empty()) {
      if (in.dims.size() != shapes[i].size())
        return Err{label + " must have " + std::to_string(in.dims.size()) + " dimensions, got shape " + shape_text(shapes[i])};
      for (std::size_t d = 0; d < in.dims.size(); ++d)
        if (in.dims[d] >= 0 && in.dims[d] != shapes[i][d])
          return Err{label + ": dimension " + std::to_string(d) + " must be " + std::to_string(in.dims[d]) + ", got shape " +
                     shape_text(shapes[i])};
    }
    define_runtime(in.value, shapes[i]);
    input_ids_.push_back(in.value);
  }
  return Ok{};
}

Result<int, std::string> PlanBuilder::input(const Node& node, std::size_t index) const {
  int id = node.input(index);
  if (id < 0) return Err{node.label() + ": input " + std::to_string(index) + " is missing"};
  if (!values_[id].defined) return Err{node.label() + ": input '" + graph_.names[id] + "' has no value"};
  return id;
}

const HostTensor* PlanBuilder::known(int id) const {
  if (id < 0) return nullptr;
  const HostTensor* k = values_[id].known;
  if (!k || !k->values_in_kernel_layout) return k;
  // Constants whose values were dropped are converted back on first request and kept in restored_,
  // so later calls for the same id skip the reorder.
  if (auto it = restored_.find(id); it != restored_.end()) return &it->second;
  return &restored_.emplace(id, restore_constant(id)).first->second;
}

// A reorder between layouts of f32 data moves values without arithmetic, so the values come back bit for bit.
HostTensor PlanBuilder::restore_constant(int id) const {
  const HostTensor& dropped = *values_[id].known;
  if (converted_)
    for (const ConvertedWeights& c : *converted_) {
      // Only variant 0 entries serve as the source for restoring; conversions stored under another
      // variant are passed over.
      if (c.value != id || c.variant != 0) continue;
      // The kernel's dimensions may group the elements differently from the constant, so the
      // reorder works with the descriptor's own dims and the result takes its shape from the
      // constant.
      const dnnl::memory::dims dims = c.desc.dims();
      dnnl::memory converted = c.memory;
      dnnl::memory plain(plain_desc(Shape(dims.begin(), dims.end())), engine_);
      dnnl::stream stream(engine_);
      dnnl::reorder(converted, plain).execute(stream, converted, plain);
      stream.wait();
      HostTensor restored;
      restored.shape = dropped.shape;
      const auto* values = static_cast<const float*>(plain.get_data_handle());
      restored.floats.assign(values, values + element_count(dropped.shape));
      return restored;
    }
  throw std::logic_error("the values of constant '" + graph_.names[id] + "' were dropped without a copy to restore them from");
}

void PlanBuilder::set_known(int id, HostTensor tensor) {
  PlanValue& v = values_[id];
  v.defined = true;
  v.dtype = tensor.dtype;
  v.shape = tensor.shape;
  // The known pointer set below refers to the element inside computed_, so elements there must not
  // move when later tensors are added.
  computed_.push_back(std::move(tensor));
  v.known = &computed_.back();
}

void PlanBuilder::define_runtime(int id, Shape shape, std::optional<dnnl::memory::desc> desc) {
  PlanValue& v = values_[id];
  v.defined = true;
  v.runtime = true;
  v.dtype = DType::f32;
  // plain_desc reads the shape, so the descriptor has to be built before the shape is moved away
  // on the next line.
  v.desc = desc ? *desc : plain_desc(shape);
  v.shape = std::move(shape);
}

int PlanBuilder::add_value() {
  values_.emplace_back();
  return static_cast<int>(values_.size()) - 1;
}

int PlanBuilder::new_runtime(Shape shape, std::optional<dnnl::memory::desc> desc) {
  int id = add_value();
  define_runtime(id, std::move(shape), desc);
  return id;
}

// Returns the id of a value holding the same data in the requested layout: id itself if it already
// matches, an earlier conversion if one was recorded, or a new value. Runtime data gets a reorder
// step in the plan; known data is converted during planning and costs nothing per run.
int PlanBuilder::in_layout(int id, const dnnl::memory::desc& desc) {
  if (values_[id].runtime && values_[id].desc == desc) return id;
  for (const Conversion& c : conversions_)
    if (c.from == id && c.desc == desc) return c.to;
  int to;
  if (values_[id].runtime) {
    // Shape and descriptor are copied because new_runtime appends to values_, which can reallocate
    // and invalidate references into it.
    Shape shape = values_[id].shape;
    dnnl::memory::desc from = values_[id].desc;
    to = new_runtime(shape, desc);
    dnnl::reorder::primitive_desc pd(engine_, from, engine_, desc);
    add_primitive(dnnl::reorder(pd), {{DNNL_ARG_FROM, id}, {DNNL_ARG_TO, to}}, {id}, {to});
  } else {
    // Known data: convert once now and keep it with the plan.
    Shape shape = values_[id].shape;
    const HostTensor& k = *known(id);
    to = k.is_float() ? pin(k.floats, shape, desc) : pin(k.as_floats(), shape, desc);
  }
  conversions_.push_back({id, desc, to});
  return to;
}

// Stores data in memory of its own and registers it as a runtime value that no step writes. The
// data must be row-major and hold as many floats as the shape; when the target layout differs from
// plain_desc, it passes through a temporary plain memory and a reorder.
int PlanBuilder::pin(const std::vector<float>& data, const Shape& shape, const dnnl::memory::desc& desc) {
  dnnl::memory target(desc, engine_);
  if (desc == plain_desc(shape)) {
    if (!data.empty()) std::memcpy(target.get_data_handle(), data.data(), data.size() * sizeof(float));
  } else {
    dnnl::memory source(plain_desc(shape), engine_);
    if (!data.empty()) std::memcpy(source.get_data_handle(), data.data(), data.size() * sizeof(float));
    dnnl::stream stream(engine_);
    dnnl::reorder(source, target).execute(stream, source, target);
    stream.wait();
  }
  int id = add_value();
  define_runtime(id, shape, desc);
  // The memory handle shares ownership of its buffer, so the data lives on with the value, and
  // Plan::assign_buffers gives pinned values no workspace slot.
  values_[id].pinned = target;
  return id;
}

// Like pin, but reuses a conversion from the shared list when value, variant and descriptor all
// match. The data arrives as a function so that a hit skips producing the floats altogether.
int PlanBuilder::pin_weights(int value, int variant, const std::function<std::vector<float>()>& data, const Shape& shape,
                             const dnnl::memory::desc& desc) {
  // Only ids of graph constants may be shared between builders: ids handed out by add_value depend
  // on the order of planning and may mean something else in the next plan.
  const bool stable = converted_ && value >= 0 && value < static_cast<int>(graph_.constants.size()) && graph_.constants[value];
  if (stable)
    for (const ConvertedWeights& c : *converted_)
      if (c.value == value && c.variant == variant && c.desc == desc) {
        int id = add_value();
        define_runtime(id, shape, desc);
        values_[id].pinned = c.memory;
        return id;
      }
  int id = pin(data(), shape, desc);
  if (stable) converted_->push_back({value, variant, desc, values_[id].pinned});
  return id;
}

// Appends a oneDNN step. The args pair an argument number with a value id, and views give an
// argument already in args a different descriptor over the same memory. Reads and writes must name
// the values the primitive touches, because buffer lifetimes are worked out from them and not from
// args.
void PlanBuilder::add_primitive(dnnl::primitive primitive, std::vector<std::pair<int, int>> args, std::vector<int> reads,
                                std::vector<int> writes, std::vector<std::pair<int, dnnl::memory::desc>> views) {
  Step step;
  step.primitive = std::move(primitive);
  step.args = std::move(args);
  step.views = std::move(views);
  step.reads = std::move(reads);
  step.writes = std::move(writes);
  steps_.push_back(std::move(step));
}

void PlanBuilder::add_naive(const std::vector<int>& inputs, const std::vector<std::pair<int, Shape>>& outputs,
                            NaiveKernel kernel) {
  // If no input depends on runtime data, the kernel runs right now and its outputs become known,
  // so no step is added. A kernel without inputs takes this path too. Output buffers start zeroed
  // here.
  bool all_known = true;
  for (int id : inputs) all_known = all_known && !values_[id].runtime && values_[id].known;
  if (all_known) {
    std::vector<std::vector<float>> in_data;
    for (int id : inputs) in_data.push_back(known(id)->as_floats());
    std::vector<HostTensor> out_data(outputs.size());
    std::vector<const float*> in_ptrs;
    std::vector<float*> out_ptrs;
    for (const auto& d : in_data) in_ptrs.push_back(d.data());
    for (std::size_t o = 0; o < outputs.size(); ++o) {
      out_data[o].shape = outputs[o].second;
      out_data[o].floats.assign(static_cast<std::size_t>(element_count(outputs[o].second)), 0.0f);
      out_ptrs.push_back(out_data[o].floats.data());
    }
    kernel(in_ptrs, out_ptrs);
    for (std::size_t o = 0; o < outputs.size(); ++o) set_known(outputs[o].first, std::move(out_data[o]));
    return;
  }
  Step step;
  for (int id : inputs) step.reads.push_back(plain(id));
  for (const auto& [id, shape] : outputs) {
    define_runtime(id, shape);
    step.writes.push_back(id);
  }
  step.naive = std::move(kernel);
  steps_.push_back(std::move(step));
}

// Adds a loop that takes its inputs exactly as given, with neither folding nor layout conversion.
// The caller must therefore pass runtime values that are already in the layout the kernel expects.
void PlanBuilder::add_raw_loop(const std::vector<int>& inputs, const std::vector<std::pair<int, Shape>>& outputs,
                               NaiveKernel kernel) {
  Step step;
  step.reads = inputs;
  for (const auto& [id, shape] : outputs) {
    define_runtime(id, shape);
    step.writes.push_back(id);
  }
  step.naive = std::move(kernel);
  steps_.push_back(std::move(step));
}

Result<std::unique_ptr<Plan>, std::string> PlanBuilder::finish() {
  std::vector<int> outputs;
  for (int id : graph_.outputs) {
    if (!values_[id].defined) return Err{"graph output '" + graph_.names[id] + "' was never computed"};
    if (values_[id].dtype != DType::f32) return Err{"graph output '" + graph_.names[id] + "' is not a float tensor"};
    if (!values_[id].runtime) {
      // A constant output still travels through a buffer so that every run returns the same way.
      id = plain(id);
    }
    outputs.push_back(plain(id));
  }
  for (PlanValue& v : values_) v.known = nullptr;  // planning data does not outlive the builder
  // The values, steps and input ids are moved out, so finish can be used once per builder.
  return std::make_unique<Plan>(engine_, std::move(values_), std::move(steps_), std::move(input_ids_), std::move(outputs));
}

}  // namespace tolvo::nn::detail
