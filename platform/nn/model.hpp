// A neural network loaded from an ONNX file, run on the CPU.
//
// Model files are treated as untrusted: every refusal (malformed protobuf, unsupported operator,
// oversized tensor, inconsistent shapes) comes back as an error text, never as a crash or exception.
// Shapes are inferred for each run, so inputs with open dimensions (any width) are fine; the compiled
// form for each distinct set of input shapes is cached (the few most recently used sets).
//
// Threads: `run` may be called from several threads at once on the same Model (and on copies of
// it, which share one network). Calls are serialised by a mutex inside; each run itself uses all
// cores through oneDNN's thread pool.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/nn/tensor.hpp"

namespace tolvo::nn {

namespace detail {
class Executor;
}

// One oneDNN kernel of a compiled network: what it computes ("convolution", "reorder", ...) and the
// implementation oneDNN chose for this processor (e.g. "jit_1x1:avx2", or "ref:any" for its plain loops).
struct KernelChoice {
  std::string kind;
  std::string implementation;
};

// The instruction set oneDNN's kernels run at in this process (e.g. "avx2"); oneDNN fixes it at start-up,
// lowered by the environment variable ONEDNN_MAX_CPU_ISA.
std::string kernel_isa_name();

struct LoadOptions {
  // Plain loops on the graph as written, without fused or oneDNN kernels: slow, for checking results.
  bool reference_kernels = false;
};

class Model {
 public:
  static Result<Model, std::string> load_file(const std::filesystem::path& path, LoadOptions options = {});
  static Result<Model, std::string> load_bytes(std::span<const std::byte> bytes, LoadOptions options = {});

  const std::vector<std::string>& input_names() const { return input_names_; }
  const std::vector<std::string>& output_names() const { return output_names_; }

  // One tensor per model input, in input order; returns one tensor per model output.
  Result<std::vector<Tensor>, std::string> run(const std::vector<Tensor>& inputs) const;

  // The oneDNN kernels a run with inputs of these shapes uses, in run order. Compiles the network for
  // the shapes (and keeps it, as a run would) without running it.
  Result<std::vector<KernelChoice>, std::string> kernels_for(const std::vector<std::vector<int64_t>>& input_shapes) const;

  // Gives the memory runs work in back to the system, for a model that rests between bursts of runs; the next
  // run takes it again (a few milliseconds for a large input). Compiled plans and weights stay.
  void release_working_memory() const;

 private:
  Model() = default;
  std::shared_ptr<detail::Executor> executor_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
};

}  // namespace tolvo::nn
