/*
 * Moves the bounds of three-input Clip nodes into min and max attributes and loads the rewritten
 * model into OpenCV. A first pass over the nodes collects scalar constants by output name, and a
 * second looks up each Clip's bounds among them. A bound that is not among those constants also
 * gives an empty net.
 */
#include "tests/nn/opencv_reference.hpp"

#include <cstring>
#include <map>

#include <onnx/onnx_pb.h>

namespace tolvo::nn::testing {

cv::dnn::Net opencv_net_with_clip_attributes(const std::string& model_bytes) {
  onnx::ModelProto model;
  if (!model.ParseFromString(model_bytes)) return {};
  std::map<std::string, float> scalars;
  for (const auto& node : model.graph().node())
    if (node.op_type() == "Constant" && node.attribute_size() == 1 && node.attribute(0).t().dims_size() == 0) {
      const auto& t = node.attribute(0).t();
      float v = 0;
      // A scalar can be stored as four raw bytes or as one float_data entry; constants stored
      // otherwise are left out of the map.
      if (t.raw_data().size() == 4) std::memcpy(&v, t.raw_data().data(), 4);
      else if (t.float_data_size() == 1) v = t.float_data(0);
      else continue;
      scalars[node.output(0)] = v;
    }
  for (auto& node : *model.mutable_graph()->mutable_node()) {
    if (node.op_type() != "Clip" || node.input_size() != 3) continue;
    auto lo = scalars.find(node.input(1)), hi = scalars.find(node.input(2));
    if (lo == scalars.end() || hi == scalars.end()) return {};
    // Drops inputs 1 and 2 and keeps the data input at 0. The lookups come first because they need
    // these names; lo and hi point into the map and stay valid.
    node.mutable_input()->DeleteSubrange(1, 2);
    for (auto [name, value] : {std::pair{"min", lo->second}, std::pair{"max", hi->second}}) {
      auto* a = node.add_attribute();
      a->set_name(name);
      a->set_type(onnx::AttributeProto::FLOAT);
      a->set_f(value);
    }
  }
  const std::string rewritten = model.SerializeAsString();
  return cv::dnn::readNetFromONNX(rewritten.data(), rewritten.size());
}

}  // namespace tolvo::nn::testing
