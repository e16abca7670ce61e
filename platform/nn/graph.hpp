// The model as the executor sees it: values by index, constants decoded, nodes in execution order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/nn/shape.hpp"

namespace tolvo::nn::detail {

// Integer tensors only describe shapes and indices here; both widths are held as int64.
enum class DType { f32, i32, i64 };
const char* dtype_name(DType type);

// A tensor whose contents are known before a run: weights, and everything computed from shapes.
struct HostTensor {
  DType dtype = DType::f32;
  Shape shape;
  std::vector<float> floats;
  std::vector<int64_t> ints;
  // Set by the executor on a graph constant whose float values it dropped because a copy in a kernel's layout
  // holds them; its type and shape stay, and planning restores the values from that copy when it reads them.
  bool values_in_kernel_layout = false;

  bool is_float() const { return dtype == DType::f32; }
  // The values as 64-bit integers (floats truncated), for attribute-like inputs.
  std::vector<int64_t> as_ints() const;
  std::vector<float> as_floats() const;
};

struct Attribute {
  enum class Kind { integer, real, integers, reals, text, tensor };
  Kind kind = Kind::integer;
  int64_t i = 0;
  float f = 0;
  std::vector<int64_t> ints;
  std::vector<float> floats;
  std::string s;
  HostTensor t;
};

// Element-wise functions, shared by stand-alone nodes and by activations fused into a convolution.
enum class Eltwise { relu, leaky_relu, sigmoid, hard_sigmoid, hard_swish, swish, tanh, clip, sqrt, exp, abs, linear, pow };
struct EltwiseOp {
  Eltwise kind = Eltwise::relu;
  float alpha = 0;
  float beta = 0;
};

struct Node {
  std::string op;
  std::string name;
  std::vector<int> inputs;  // -1 marks an omitted optional input
  std::vector<int> outputs;
  std::map<std::string, Attribute> attributes;
  // Set only by the graph rewrites: activations applied to this node's output in the same kernel.
  std::vector<EltwiseOp> post_ops;
  bool internal = false;  // an operator of ours that model files cannot name

  const Attribute* find(const std::string& key) const;
  Result<int64_t, std::string> int_attr(const std::string& key, int64_t fallback) const;
  Result<float, std::string> float_attr(const std::string& key, float fallback) const;
  Result<std::vector<int64_t>, std::string> ints_attr(const std::string& key, std::vector<int64_t> fallback) const;
  Result<std::string, std::string> text_attr(const std::string& key, std::string fallback) const;
  int input(std::size_t index) const { return index < inputs.size() ? inputs[index] : -1; }
  std::string label() const;  // "Conv 'name'" for error texts
};

struct GraphInput {
  int value = -1;
  DType dtype = DType::f32;
  std::vector<int64_t> dims;  // -1 where the file leaves the dimension open
};

struct Graph {
  int64_t opset = 0;
  std::vector<std::string> names;                 // per value
  std::vector<std::optional<HostTensor>> constants;  // per value
  std::vector<Node> nodes;                        // topologically ordered
  std::vector<GraphInput> inputs;
  std::vector<int> outputs;

  int add_value(std::string name);
  int add_constant(std::string name, HostTensor tensor);
  const HostTensor* constant(int value) const;
  // Bytes held by the decoded constants' values.
  std::size_t constant_bytes() const;
};

}  // namespace tolvo::nn::detail
