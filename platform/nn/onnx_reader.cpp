/*
 * Parses an ONNX protobuf and builds a Graph whose values are numbered and whose nodes are in
 * execution order. Initializers, inputs and node outputs get their ids through one name table,
 * while node inputs are only noted by name. Once every name is known, order_nodes resolves them
 * and sorts, so the file may list its nodes in any order. The first problem found ends the read
 * with an error text.
 */
#include "platform/nn/onnx_reader.hpp"

#include <unordered_map>

#include <google/protobuf/io/coded_stream.h>
#include <onnx/onnx_pb.h>

#include "platform/nn/limits.hpp"
#include "platform/nn/ops/registry.hpp"
#include "platform/nn/tensor_proto.hpp"

namespace tolvo::nn::detail {
namespace {

// Serves for one model only: read moves the finished graph out.
class Reader {
 public:
  Result<Graph, std::string> read(const onnx::ModelProto& model) {
    auto opset = default_opset(model);
    if (!opset) return Err{opset.error()};
    graph_.opset = *opset;
    const onnx::GraphProto& g = model.graph();
    if (static_cast<std::size_t>(g.node_size()) > limits::max_nodes)
      return Err{"model has " + std::to_string(g.node_size()) + " nodes, more than the limit of " +
                 std::to_string(limits::max_nodes)};
    // Initializers come before inputs so that an input repeating an initializer's name can be
    // recognised and skipped.
    for (const auto& init : g.initializer()) {
      auto t = decode_tensor(init);
      if (!t) return Err{"initializer: " + t.error()};
      if (auto r = define(init.name(), std::move(*t)); !r) return Err{r.error()};
    }
    for (const auto& input : g.input()) {
      if (by_name_.count(input.name())) continue;  // older files list initializers as inputs too
      auto r = add_input(input);
      if (!r) return Err{r.error()};
    }
    std::vector<Node> nodes;
    for (const auto& proto : g.node()) {
      auto r = add_node(proto, nodes);
      if (!r) return Err{r.error()};
      if (graph_.names.size() > limits::max_values) return Err{"model has too many values"};
    }
    for (const auto& output : g.output()) {
      // A graph output may also name an input or initializer directly, as the table holds those
      // too.
      auto it = by_name_.find(output.name());
      if (it == by_name_.end()) return Err{"graph output '" + output.name() + "' is produced by no node"};
      graph_.outputs.push_back(it->second);
    }
    if (graph_.inputs.empty()) return Err{"model has no inputs"};
    if (graph_.outputs.empty()) return Err{"model has no outputs"};
    auto ordered = order_nodes(std::move(nodes));
    if (!ordered) return Err{ordered.error()};
    graph_.nodes = std::move(*ordered);
    return std::move(graph_);
  }

 private:
  static Result<int64_t, std::string> default_opset(const onnx::ModelProto& model) {
    for (const auto& set : model.opset_import())
      if (set.domain().empty() || set.domain() == "ai.onnx") {
        // The first entry for the standard domain decides; versions 7 to 21 are accepted, both
        // ends included.
        if (set.version() < 7 || set.version() > 21)
          return Err{"opset version " + std::to_string(set.version()) + " is not supported"};
        return set.version();
      }
    return Err{"model declares no opset for the standard operators"};
  }

  Result<void, std::string> define(const std::string& name, std::optional<HostTensor> constant) {
    if (name.empty()) return Err{std::string("a value has an empty name")};
    // Refusing duplicates gives each value at most one producer, which the sorting and the later
    // rewrites depend on.
    if (by_name_.count(name)) return Err{"value '" + name + "' is defined twice"};
    int id = graph_.add_value(name);
    // Empty for a value known only at run time, filled for a constant.
    graph_.constants[id] = std::move(constant);
    by_name_[name] = id;
    return Ok{};
  }

  Result<void, std::string> add_input(const onnx::ValueInfoProto& input) {
    if (!input.type().has_tensor_type()) return Err{"graph input '" + input.name() + "' is not a tensor"};
    const auto& tensor = input.type().tensor_type();
    GraphInput in;
    switch (tensor.elem_type()) {
      case onnx::TensorProto::FLOAT: in.dtype = DType::f32; break;
      case onnx::TensorProto::INT64: in.dtype = DType::i64; break;
      case onnx::TensorProto::INT32: in.dtype = DType::i32; break;
      default: return Err{"graph input '" + input.name() + "' has an unsupported element type"};
    }
    // Integer inputs are recognised above but refused here, with a message of their own.
    if (in.dtype != DType::f32) return Err{"graph input '" + input.name() + "' is not a float tensor"};
    if (tensor.has_shape()) {
      if (static_cast<std::size_t>(tensor.shape().dim_size()) > limits::max_rank)
        return Err{"graph input '" + input.name() + "' has too many dimensions"};
      // Symbolic, zero and negative sizes count as open: [1, 3, 48, "w"] becomes {1, 3, 48, -1}.
      for (const auto& dim : tensor.shape().dim())
        in.dims.push_back(dim.has_dim_value() && dim.dim_value() > 0 ? dim.dim_value() : -1);
    }
    if (auto r = define(input.name(), std::nullopt); !r) return r;
    in.value = by_name_[input.name()];
    graph_.inputs.push_back(std::move(in));
    return Ok{};
  }

  Result<void, std::string> add_node(const onnx::NodeProto& proto, std::vector<Node>& nodes) {
    Node node;
    node.op = proto.op_type();
    node.name = proto.name();
    if (!proto.domain().empty() && proto.domain() != "ai.onnx")
      return Err{"operator '" + node.op + "' of domain '" + proto.domain() + "' is not supported"};
    if (!is_supported_operator(node.op)) return Err{"operator '" + node.op + "' is not supported"};
    if (proto.attribute_size() > 64) return Err{node.label() + " has too many attributes"};
    for (const auto& attr : proto.attribute()) {
      auto a = decode_attribute(attr);
      if (!a) return Err{node.label() + ": " + a.error()};
      // If an attribute name occurs twice, the later one wins.
      node.attributes[attr.name()] = std::move(*a);
    }
    // Comes after the attributes, which hold the constant's value. Such a node never enters the
    // node list.
    if (node.op == "Constant") return add_constant_node(proto, node);
    if (proto.input_size() > 1024 || proto.output_size() > 64) return Err{node.label() + " has too many inputs or outputs"};
    for (const auto& name : proto.input()) {
      if (name.empty()) { node.inputs.push_back(-1); continue; }
      // nodes.size() is the position this node gets when it is pushed below. The -1 stored next is
      // a placeholder until order_nodes fills the slot.
      pending_inputs_.push_back({nodes.size(), node.inputs.size(), name});
      node.inputs.push_back(-1);
    }
    for (const auto& name : proto.output()) {
      if (name.empty()) { node.outputs.push_back(-1); continue; }
      if (auto r = define(name, std::nullopt); !r) return Err{node.label() + ": " + r.error()};
      node.outputs.push_back(by_name_[name]);
    }
    nodes.push_back(std::move(node));
    return Ok{};
  }

  Result<void, std::string> add_constant_node(const onnx::NodeProto& proto, Node& node) {
    if (proto.output_size() != 1) return Err{node.label() + " must have one output"};
    // Starts as a float scalar with empty shape, so value_float and value_int set no shape while
    // the list forms become one-dimensional.
    HostTensor value;
    if (auto it = node.attributes.find("value"); it != node.attributes.end() && it->second.kind == Attribute::Kind::tensor) {
      value = std::move(it->second.t);
    } else if (const Attribute* f = node.find("value_float"); f && f->kind == Attribute::Kind::real) {
      value.floats = {f->f};
    } else if (const Attribute* fs = node.find("value_floats"); fs && fs->kind == Attribute::Kind::reals) {
      value.floats = fs->floats;
      value.shape = {static_cast<int64_t>(fs->floats.size())};
    } else if (const Attribute* i = node.find("value_int"); i && i->kind == Attribute::Kind::integer) {
      value.dtype = DType::i64;
      value.ints = {i->i};
    } else if (const Attribute* is = node.find("value_ints"); is && is->kind == Attribute::Kind::integers) {
      value.dtype = DType::i64;
      value.ints = is->ints;
      value.shape = {static_cast<int64_t>(is->ints.size())};
    } else {
      return Err{node.label() + " has no supported value attribute"};
    }
    if (auto r = define(proto.output(0), std::move(value)); !r) return Err{node.label() + ": " + r.error()};
    return Ok{};
  }

  Result<std::vector<Node>, std::string> order_nodes(std::vector<Node> nodes) {
    // Done before the sort, since the noted positions refer to the order in the file.
    for (const auto& p : pending_inputs_) {
      auto it = by_name_.find(p.name);
      if (it == by_name_.end()) return Err{nodes[p.node].label() + ": input '" + p.name + "' is defined nowhere"};
      nodes[p.node].inputs[p.slot] = it->second;
    }
    // Stays -1 for graph inputs and constants, which are there from the start and hold no node
    // back.
    std::vector<int> producer(graph_.names.size(), -1);
    for (std::size_t n = 0; n < nodes.size(); ++n)
      for (int out : nodes[n].outputs)
        if (out >= 0) producer[out] = static_cast<int>(n);
    // Kahn's algorithm: a node is ready once every input it reads has been produced.
    std::vector<int> waiting(nodes.size(), 0);
    std::vector<std::vector<int>> consumers(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n)
      for (int in : nodes[n].inputs)
        if (in >= 0 && producer[in] >= 0) {
          // A node reading the same value twice is counted twice and also listed twice, so the
          // countdown still reaches zero.
          ++waiting[n];
          consumers[producer[in]].push_back(static_cast<int>(n));
        }
    std::vector<int> ready;
    for (std::size_t n = 0; n < nodes.size(); ++n)
      if (waiting[n] == 0) ready.push_back(static_cast<int>(n));
    std::vector<Node> ordered;
    ordered.reserve(nodes.size());
    // The list is both queue and result, growing while it is walked. If node 0 reads what node 1
    // produces, it starts as [1] and becomes [1, 0].
    for (std::size_t i = 0; i < ready.size(); ++i) {
      // Copied, because push_back may move the list's storage.
      int n = ready[i];
      for (int c : consumers[n])
        if (--waiting[c] == 0) ready.push_back(c);
    }
    // Nodes on a cycle, and those behind it, never reach zero and are missing from the list.
    if (ready.size() != nodes.size()) return Err{std::string("the graph contains a cycle")};
    for (int n : ready) ordered.push_back(std::move(nodes[n]));
    return ordered;
  }

  // One named node input still to be resolved: the node's position in file order and the index
  // among its inputs.
  struct PendingInput {
    std::size_t node;
    std::size_t slot;
    std::string name;
  };

  Graph graph_;
  std::unordered_map<std::string, int> by_name_;
  std::vector<PendingInput> pending_inputs_;
};

}  // namespace

Result<Graph, std::string> read_onnx(std::span<const std::byte> bytes) {
  if (bytes.empty()) return Err{std::string("model file is empty")};
  // Also makes the cast to int below fit: 512 MiB is 2^29, under the 2^31 - 1 an int can hold.
  if (bytes.size() > limits::max_model_bytes) return Err{std::string("model file is larger than the limit of 512 MiB")};
  onnx::ModelProto model;
  google::protobuf::io::CodedInputStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  // Deeply nested messages fail to parse instead of using up the stack.
  stream.SetRecursionLimit(64);
  // Parsing can succeed yet stop early at an end-group tag, so the second test requires that it
  // ended with the input.
  if (!model.ParseFromCodedStream(&stream) || !stream.ConsumedEntireMessage())
    return Err{std::string("model file is not a valid ONNX model (protobuf parse failed)")};
  if (!model.has_graph()) return Err{std::string("model file holds no graph")};
  return Reader().read(model);
}

}  // namespace tolvo::nn::detail
