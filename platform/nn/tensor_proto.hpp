// Decodes the ONNX tensor and attribute messages into our types, checking every size against the data.
#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"

namespace onnx {
class TensorProto;
class AttributeProto;
}  // namespace onnx

namespace tolvo::nn::detail {

Result<HostTensor, std::string> decode_tensor(const onnx::TensorProto& proto);
Result<Attribute, std::string> decode_attribute(const onnx::AttributeProto& proto);

}  // namespace tolvo::nn::detail
