/*
 * Holds the basic operations on a model graph: converting constant tensors, reading node
 * attributes with type checks, and registering values. A value is known by its index, which is
 * shared by the graph's list of names and its list of optional constants.
 */
#include "platform/nn/graph.hpp"

#include <cmath>
#include <limits>

namespace tolvo::nn::detail {

const char* dtype_name(DType type) {
  switch (type) {
    case DType::f32: return "float";
    case DType::i32: return "int32";
    case DType::i64: return "int64";
  }
  return "?";
}

// Floats are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and values near or past the
// int64 limits are handled apart because casting them could be undefined behaviour.
std::vector<int64_t> HostTensor::as_ints() const {
  if (!is_float()) return ints;
  std::vector<int64_t> out;
  out.reserve(floats.size());
  for (float f : floats) {
    // Saturating: a file may hold any float where an index is expected.
    if (std::isnan(f)) out.push_back(0);
    else if (f >= 9.2e18f) out.push_back(std::numeric_limits<int64_t>::max());
    else if (f <= -9.2e18f) out.push_back(std::numeric_limits<int64_t>::min());
    else out.push_back(static_cast<int64_t>(f));
  }
  return out;
}

std::vector<float> HostTensor::as_floats() const {
  if (is_float()) return floats;
  // Large integers are rounded to the nearest float: 16777217 becomes 16777216.
  return {ints.begin(), ints.end()};
}

// The pointer refers into the node's own map and must not outlive it.
const Attribute* Node::find(const std::string& key) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? nullptr : &it->second;
}

std::string Node::label() const { return name.empty() ? op : op + " '" + name + "'"; }

// As in the other typed getters, a missing attribute yields the fallback, while one of the wrong
// kind is an error that names the node.
Result<int64_t, std::string> Node::int_attr(const std::string& key, int64_t fallback) const {
  const Attribute* a = find(key);
  if (!a) return fallback;
  if (a->kind != Attribute::Kind::integer) return Err{label() + ": attribute '" + key + "' must be an integer"};
  return a->i;
}

Result<float, std::string> Node::float_attr(const std::string& key, float fallback) const {
  const Attribute* a = find(key);
  if (!a) return fallback;
  // An integer is accepted where a real is expected, so 1 reads as 1.0.
  if (a->kind == Attribute::Kind::integer) return static_cast<float>(a->i);
  if (a->kind != Attribute::Kind::real) return Err{label() + ": attribute '" + key + "' must be a number"};
  return a->f;
}

Result<std::vector<int64_t>, std::string> Node::ints_attr(const std::string& key, std::vector<int64_t> fallback) const {
  const Attribute* a = find(key);
  if (!a) return fallback;
  if (a->kind != Attribute::Kind::integers) return Err{label() + ": attribute '" + key + "' must be a list of integers"};
  return a->ints;
}

Result<std::string, std::string> Node::text_attr(const std::string& key, std::string fallback) const {
  const Attribute* a = find(key);
  if (!a) return fallback;
  if (a->kind != Attribute::Kind::text) return Err{label() + ": attribute '" + key + "' must be a string"};
  return a->s;
}

// Both lists grow together, since the returned id indexes each of them; the first id is 0.
int Graph::add_value(std::string name) {
  names.push_back(std::move(name));
  constants.emplace_back();
  return static_cast<int>(names.size()) - 1;
}

int Graph::add_constant(std::string name, HostTensor tensor) {
  int id = add_value(std::move(name));
  constants[id] = std::move(tensor);
  return id;
}

// Gives null for an id out of range and for a value that has no constant. Adding a value may move
// the list, so the pointer should not be kept across that.
const HostTensor* Graph::constant(int value) const {
  if (value < 0 || value >= static_cast<int>(constants.size()) || !constants[value]) return nullptr;
  return &*constants[value];
}

// Counts element data only: 10 floats and 2 integers make 40 + 16 = 56 bytes. Tensors whose floats
// were emptied add nothing for them.
std::size_t Graph::constant_bytes() const {
  std::size_t bytes = 0;
  for (const auto& c : constants)
    if (c) bytes += c->floats.size() * sizeof(float) + c->ints.size() * sizeof(int64_t);
  return bytes;
}

}  // namespace tolvo::nn::detail
