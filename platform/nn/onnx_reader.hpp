// Reads an ONNX model file into a Graph, refusing anything malformed, oversized or unsupported.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"

namespace tolvo::nn::detail {

Result<Graph, std::string> read_onnx(std::span<const std::byte> bytes);

}  // namespace tolvo::nn::detail
