/*
 * Turns an ONNX file or buffer into a runnable Model and passes runs on to its executor. Loading
 * from a file ends in load_bytes, which parses the graph, rewrites it unless reference kernels are
 * wanted, and hands it to a new Executor. Copies of a Model share that Executor.
 */
#include "platform/nn/model.hpp"

#include <fstream>
#include <system_error>

#include "platform/nn/executor.hpp"
#include "platform/nn/graph_rewrite.hpp"
#include "platform/nn/limits.hpp"
#include "platform/nn/onnx_reader.hpp"

namespace tolvo::nn {

Result<Model, std::string> Model::load_file(const std::filesystem::path& path, LoadOptions options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Err{std::string("not a readable model file")};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Err{"cannot read the model file: " + ec.message()};
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > limits::max_model_bytes) return Err{std::string("model file is larger than the limit of 512 MiB")};
  std::ifstream file(path, std::ios::binary);
  if (!file) return Err{std::string("cannot open the model file")};
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  // A file that got shorter since its size was taken fails here; an empty one passes and is
  // refused by read_onnx.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return Err{std::string("cannot read the model file")};
  return load_bytes(bytes, options);
}

Result<Model, std::string> Model::load_bytes(std::span<const std::byte> bytes, LoadOptions options) {
  try {
    auto graph = detail::read_onnx(bytes);
    if (!graph) return Err{graph.error()};
    Model model;
    // The names are copied now because the graph is moved away below.
    for (const auto& in : graph->inputs) model.input_names_.push_back(graph->names[in.value]);
    for (int out : graph->outputs) model.output_names_.push_back(graph->names[out]);
    const auto mode = options.reference_kernels ? detail::KernelMode::reference : detail::KernelMode::fast;
    detail::Graph ready = options.reference_kernels ? std::move(*graph) : detail::rewrite_for_fast_kernels(std::move(*graph));
    model.executor_ = std::make_shared<detail::Executor>(std::move(ready), mode);
    return model;
  } catch (const std::bad_alloc&) {
    // Must precede the handler for std::exception, which is its base class and would catch it
    // first.
    return Err{std::string("out of memory while loading the model")};
  } catch (const std::exception& e) {
    return Err{std::string("loading the model failed: ") + e.what()};
  }
}

Result<std::vector<KernelChoice>, std::string> Model::kernels_for(const std::vector<std::vector<int64_t>>& input_shapes) const {
  return executor_->kernels_for(input_shapes);
}

void Model::release_working_memory() const { executor_->release_working_memory(); }

Result<std::vector<Tensor>, std::string> Model::run(const std::vector<Tensor>& inputs) const {
  return executor_->run(inputs);
}

}  // namespace tolvo::nn
