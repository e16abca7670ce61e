/*
 * Assembles an ONNX ModelProto piece by piece and serializes it. The free functions make typed
 * attributes to hand to node(), while the builder methods append to the one graph in model_ and
 * return the builder so that calls can be chained. Values are linked by name alone and nothing
 * here checks the links, so a node's input must be spelled exactly like a graph input, an
 * initializer or another node's output. bytes() takes a snapshot: later calls do not change what
 * it returned before.
 */
#include "tests/nn/onnx_builder.hpp"

#include <cstring>

namespace tolvo::nn::testing {

onnx::AttributeProto int_attr(const std::string& name, int64_t value) {
  onnx::AttributeProto a;
  a.set_name(name);
  // ONNX readers look at the type to decide which value field to read, so it must agree with the
  // setter used below.
  a.set_type(onnx::AttributeProto::INT);
  a.set_i(value);
  return a;
}

onnx::AttributeProto ints_attr(const std::string& name, const std::vector<int64_t>& values) {
  onnx::AttributeProto a;
  a.set_name(name);
  a.set_type(onnx::AttributeProto::INTS);
  for (int64_t v : values) a.add_ints(v);
  return a;
}

onnx::AttributeProto float_attr(const std::string& name, float value) {
  onnx::AttributeProto a;
  a.set_name(name);
  a.set_type(onnx::AttributeProto::FLOAT);
  a.set_f(value);
  return a;
}

onnx::AttributeProto text_attr(const std::string& name, const std::string& value) {
  onnx::AttributeProto a;
  a.set_name(name);
  a.set_type(onnx::AttributeProto::STRING);
  a.set_s(value);
  return a;
}

OnnxBuilder::OnnxBuilder(int64_t opset) {
  model_.set_ir_version(8);
  auto* set = model_.add_opset_import();
  set->set_domain("");
  set->set_version(opset);
}

OnnxBuilder& OnnxBuilder::input(const std::string& name, const std::vector<int64_t>& dims) {
  auto* in = model_.mutable_graph()->add_input();
  in->set_name(name);
  auto* tensor = in->mutable_type()->mutable_tensor_type();
  tensor->set_elem_type(onnx::TensorProto::FLOAT);
  // With empty dims the shape is never created, which in ONNX means an unknown rank, not a scalar.
  for (int64_t d : dims) {
    auto* dim = tensor->mutable_shape()->add_dim();
    // Negative sizes become symbolic and share one name: {-1, 3, -1} gives open, 3, open. Zero
    // stays a fixed size.
    if (d >= 0) dim->set_dim_value(d);
    else dim->set_dim_param("open");
  }
  return *this;
}

OnnxBuilder& OnnxBuilder::output(const std::string& name) {
  model_.mutable_graph()->add_output()->set_name(name);
  return *this;
}

OnnxBuilder& OnnxBuilder::weights(const std::string& name, const std::vector<int64_t>& shape, const std::vector<float>& values) {
  auto* t = model_.mutable_graph()->add_initializer();
  t->set_name(name);
  t->set_data_type(onnx::TensorProto::FLOAT);
  for (int64_t d : shape) t->add_dims(d);
  std::string raw(values.size() * sizeof(float), '\0');
  // The floats go in as raw bytes in host order, four per value. An empty vector may have a null
  // data pointer, so the copy is skipped for it.
  if (!values.empty()) std::memcpy(raw.data(), values.data(), raw.size());
  t->set_raw_data(raw);
  return *this;
}

OnnxBuilder& OnnxBuilder::ints(const std::string& name, const std::vector<int64_t>& shape, const std::vector<int64_t>& values) {
  auto* t = model_.mutable_graph()->add_initializer();
  t->set_name(name);
  t->set_data_type(onnx::TensorProto::INT64);
  for (int64_t d : shape) t->add_dims(d);
  for (int64_t v : values) t->add_int64_data(v);
  return *this;
}

OnnxBuilder& OnnxBuilder::node(const std::string& op, const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs, const std::vector<onnx::AttributeProto>& attributes) {
  auto* n = model_.mutable_graph()->add_node();
  n->set_op_type(op);
  // The new node is already counted and the count spans all operators, so Conv followed by Relu
  // gives Conv_1 and Relu_2.
  n->set_name(op + "_" + std::to_string(model_.graph().node_size()));
  for (const auto& i : inputs) n->add_input(i);
  for (const auto& o : outputs) n->add_output(o);
  for (const auto& a : attributes) *n->add_attribute() = a;
  return *this;
}

std::vector<std::byte> OnnxBuilder::bytes() const {
  std::string data = model_.SerializeAsString();
  std::vector<std::byte> out(data.size());
  std::memcpy(out.data(), data.data(), data.size());
  return out;
}

}  // namespace tolvo::nn::testing
