/*
 * Lays out and executes a finished plan inside a reusable block of memory. Building a Plan works
 * out how long each value is needed and gives it an offset in the block, without touching any
 * memory yet. Each run asks the Workspace for enough bytes, rebinds the offsets to real pointers
 * if the block's address changed, feeds the inputs, executes the steps in order and copies the
 * outputs out. The plan holds per-run state in its memory handles, so one Plan cannot serve two
 * runs at the same time.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/nn/plan.hpp"

namespace tolvo::nn::detail {

Workspace::~Workspace() {
  if (block_) ::munmap(block_, bytes_);
}

// Returns a block of at least the given size, replacing the old one if it is too small; earlier
// contents are not carried over. Sizes round up to whole pages, with one page as the minimum: with
// 4096-byte pages, 5000 becomes 8192 and 0 becomes 4096.
std::byte* Workspace::reserve(std::size_t bytes) {
  if (block_ && bytes <= bytes_) return block_;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t rounded = std::max<std::size_t>((bytes + page - 1) / page * page, page);
  if (block_) ::munmap(block_, bytes_);  // before the larger one: both at once would be the peak this saves
  // Cleared before mapping again, so that if mmap fails and this throws, the destructor does not
  // unmap the old block a second time.
  block_ = nullptr;
  bytes_ = 0;
  void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Large pages where the system allows them: after each release the next run takes the block in again, and
  // tens of megabytes in small pages is thousands of page faults.
  ::madvise(p, rounded, MADV_HUGEPAGE);
  block_ = static_cast<std::byte*>(p);
  bytes_ = rounded;
  return block_;
}

void Workspace::release_pages() {
  // This gives the physical pages back but keeps the mapping, so the address stays the same and
  // bound plans need no rebinding. The contents are lost.
  if (block_) ::madvise(block_, bytes_, MADV_DONTNEED);
}

Plan::Plan(dnnl::engine engine, std::vector<PlanValue> values, std::vector<Step> steps, std::vector<int> inputs,
           std::vector<int> outputs)
    : engine_(std::move(engine)),
      stream_(engine_),
      steps_(std::move(steps)),
      inputs_(std::move(inputs)),
      outputs_(std::move(outputs)),
      memories_(values.size()) {
  // The choice of inputs by reference looks at memories_, which assign_buffers fills, so the order
  // of these two calls matters.
  assign_buffers(values);
  choose_inputs_by_reference();
  for (int id : inputs_) input_shapes_.push_back(values[id].shape);
  for (int id : outputs_) output_shapes_.push_back(values[id].shape);
}

// Greedy reuse: a value takes over the buffer of a value that is no longer read.
void Plan::assign_buffers(const std::vector<PlanValue>& values) {
  const int never = std::numeric_limits<int>::max();
  const int n = static_cast<int>(values.size());
  std::vector<int> first(n, never), last(n, -1);
  for (int id : inputs_) first[id] = -1;
  for (int s = 0; s < static_cast<int>(steps_.size()); ++s) {
    // A write counts as a use too, so a result that is never read still keeps its buffer during
    // the step that produces it.
    for (int id : steps_[s].writes) first[id] = std::min(first[id], s), last[id] = std::max(last[id], s);
    for (int id : steps_[s].reads) last[id] = std::max(last[id], s);
  }
  for (int id : inputs_) last[id] = std::max(last[id], -1);
  // Outputs are copied out after the last step, so their slots must never be freed for reuse.
  for (int id : outputs_) last[id] = never;

  struct Slot {
    std::size_t bytes = 0;
    bool free = true;
  };
  std::vector<Slot> slots;
  std::vector<int> slot_of(n, -1);
  auto needs_slot = [&](int id) { return values[id].runtime && !values[id].pinned && first[id] != never; };
  auto take = [&](int id) {
    // The minimum of 64 bytes gives even an empty value a slot of its own.
    std::size_t need = std::max<std::size_t>(values[id].desc.get_size(), 64);
    int best = -1;
    for (int s = 0; s < static_cast<int>(slots.size()); ++s) {
      if (!slots[s].free) continue;
      bool fits = slots[s].bytes >= need;
      if (best < 0) { best = s; continue; }
      bool best_fits = slots[best].bytes >= need;
      // Picks the smallest free slot that fits, otherwise the largest one, which then has to grow
      // least. With free slots of 256 and 1024 bytes, a need of 512 takes the 1024 slot, and a
      // need of 2048 grows that slot to 2048.
      if (fits && (!best_fits || slots[s].bytes < slots[best].bytes)) best = s;
      if (!fits && !best_fits && slots[s].bytes > slots[best].bytes) best = s;
    }
    if (best < 0) {
      slots.push_back({});
      best = static_cast<int>(slots.size()) - 1;
    }
    slots[best].bytes = std::max(slots[best].bytes, need);
    slots[best].free = false;
    slot_of[id] = best;
  };
  for (int id : inputs_)
    if (needs_slot(id)) take(id);
  for (int s = 0; s < static_cast<int>(steps_.size()); ++s) {
    for (int id : steps_[s].writes)
      if (needs_slot(id) && slot_of[id] < 0) take(id);
    // Slots are released only after the step's writes have taken theirs, so an output never shares
    // a buffer with an input of the same step.
    for (int id = 0; id < n; ++id)
      if (slot_of[id] >= 0 && last[id] == s) slots[slot_of[id]].free = true;
  }
  // Offsets can only be fixed now, because slots may grow until the last step is handled. Sizes
  // round up to multiples of 64, so 100 bytes occupy 128, and each slot starts 64-byte aligned in
  // the page-aligned block.
  std::vector<std::size_t> slot_offset;
  for (const Slot& slot : slots) {
    slot_offset.push_back(buffer_bytes_);
    buffer_bytes_ += (slot.bytes + 63) / 64 * 64;
  }
  offset_of_.assign(n, std::nullopt);
  for (int id = 0; id < n; ++id) {
    if (values[id].pinned) memories_[id] = values[id].pinned;
    else if (slot_of[id] >= 0) {
      // Created without a buffer; bind_to supplies the pointer once the workspace address is
      // known.
      memories_[id] = dnnl::memory(values[id].desc, engine_, DNNL_MEMORY_NONE);
      offset_of_[id] = slot_offset[slot_of[id]];
    }
  }
}

// Points the workspace values at `base` and gives every step its arguments there.
void Plan::bind_to(std::byte* base) {
  for (std::size_t id = 0; id < offset_of_.size(); ++id) {
    if (offset_of_[id]) memories_[id].set_data_handle(base + *offset_of_[id]);
  }
  for (Step& step : steps_) {
    step.bound.clear();
    step.in_ptrs.clear();
    step.out_ptrs.clear();
    for (const auto& [arg, id] : step.args) step.bound[arg] = memories_[id];
    for (const auto& [arg, desc] : step.views) {
      // A view is a separate memory object that copies the pointer at this moment, so args must be
      // bound first, and later changes to the original's handle do not reach it.
      step.bound[arg] = dnnl::memory(desc, engine_, step.bound.at(arg).get_data_handle());
    }
    for (int id : step.reads) step.in_ptrs.push_back(static_cast<const float*>(memories_[id].get_data_handle()));
    for (int id : step.writes) step.out_ptrs.push_back(static_cast<float*>(memories_[id].get_data_handle()));
  }
  bound_base_ = base;
}

// An input can be lent to the kernels without copying only if its users see a changed handle.
// Arguments in bound share the handle with memories_, but loops hold raw pointers and views hold a
// copied one, so inputs used in those ways are copied into the workspace instead.
void Plan::choose_inputs_by_reference() {
  for (int id : inputs_) {
    bool by_reference = static_cast<bool>(memories_[id]);
    for (const Step& step : steps_) {
      const bool read_by_loop = !step.primitive && std::ranges::find(step.reads, id) != step.reads.end();
      const bool viewed = std::ranges::any_of(step.views, [&](const auto& view) {
        return std::ranges::any_of(step.args, [&](const auto& arg) { return arg.first == view.first && arg.second == id; });
      });
      if (read_by_loop || viewed) by_reference = false;
    }
    input_by_reference_.push_back(by_reference);
  }
}

Result<std::vector<Tensor>, std::string> Plan::run(const std::vector<Tensor>& inputs, Workspace& workspace) {
  if (std::byte* base = workspace.reserve(buffer_bytes_); base != bound_base_) bind_to(base);
  std::vector<std::pair<dnnl::memory, void*>> lent;  // memories pointed at the caller's data, with their own buffer
  // Restores the plan's own pointers on every way out, including the early error return and
  // exceptions, so that no memory keeps pointing at the caller's data after the run.
  struct GiveBack {
    std::vector<std::pair<dnnl::memory, void*>>& lent;
    ~GiveBack() {
      for (auto& [memory, own] : lent) memory.set_data_handle(own);
    }
  } give_back{lent};
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    const Tensor& t = inputs[i];
    if (t.shape != input_shapes_[i]) return Err{std::string("input shape changed between planning and running")};
    if (t.data.empty()) continue;
    dnnl::memory& memory = memories_[inputs_[i]];
    if (input_by_reference_[i]) {
      // Kernels only read their sources.
      lent.emplace_back(memory, memory.get_data_handle());
      memory.set_data_handle(const_cast<float*>(t.data.data()));
    } else {
      std::memcpy(memory.get_data_handle(), t.data.data(), t.data.size() * sizeof(float));
    }
  }
  for (Step& step : steps_) {
    if (step.primitive) {
      step.primitive->execute(stream_, step.bound);
    } else {
      // Primitives may still be running on the stream, and a loop reads their results directly, so
      // they have to finish first.
      stream_.wait();
      step.naive(step.in_ptrs, step.out_ptrs);
    }
  }
  // The last primitives must be done before the outputs are read and before the lent inputs get
  // their own buffers back.
  stream_.wait();
  std::vector<Tensor> outputs;
  for (std::size_t o = 0; o < outputs_.size(); ++o) {
    Tensor t;
    t.shape = output_shapes_[o];
    const auto* data = static_cast<const float*>(memories_[outputs_[o]].get_data_handle());
    // Copying detaches the results from the workspace, which the next run or release_pages may
    // overwrite or empty.
    t.data.assign(data, data + element_count(t.shape));
    outputs.push_back(std::move(t));
  }
  return outputs;
}

}  // namespace tolvo::nn::detail
