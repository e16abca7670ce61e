// Builds small ONNX models in memory for the executor tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <onnx/onnx_pb.h>

namespace tolvo::nn::testing {

onnx::AttributeProto int_attr(const std::string& name, int64_t value);
onnx::AttributeProto ints_attr(const std::string& name, const std::vector<int64_t>& values);
onnx::AttributeProto float_attr(const std::string& name, float value);
onnx::AttributeProto text_attr(const std::string& name, const std::string& value);

class OnnxBuilder {
 public:
  // The opset decides how a reader interprets the nodes: from 13 on, for example, Squeeze takes
  // its axes as an input and no longer as an attribute.
  explicit OnnxBuilder(int64_t opset = 13);
  // dims: -1 for an open dimension
  OnnxBuilder& input(const std::string& name, const std::vector<int64_t>& dims);
  OnnxBuilder& output(const std::string& name);
  // The shape and the number of values are not compared, so the caller must keep them in step: {2,
  // 3} needs six floats.
  OnnxBuilder& weights(const std::string& name, const std::vector<int64_t>& shape, const std::vector<float>& values);
  OnnxBuilder& ints(const std::string& name, const std::vector<int64_t>& shape, const std::vector<int64_t>& values);
  OnnxBuilder& node(const std::string& op, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                    const std::vector<onnx::AttributeProto>& attributes = {});
  // For edits the other methods do not cover. The reference points into this builder, so it must
  // not outlive it, and changes appear in the next bytes().
  onnx::ModelProto& proto() { return model_; }
  std::vector<std::byte> bytes() const;

 private:
  onnx::ModelProto model_;
};

}  // namespace tolvo::nn::testing
