// A neural network loaded from an ONNX file, run on the CPU.
//
// Model files are treated as untrusted: every refusal (malformed protobuf, unsupported operator,
// oversized tensor, inconsistent shapes) comes back as an error text, never as a crash or exception.
// Shapes are inferred for each run, so inputs with open dimensions (any width) are fine; the compiled
// form for each distinct set of input shapes is cached (up to 16 sets).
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

 private:
  Model() = default;
  std::shared_ptr<detail::Executor> executor_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
};

}  // namespace tolvo::nn
