/*
 * Converts ONNX protobuf tensors and attributes into the program's own HostTensor and Attribute
 * types. Tensors have their shape checked first, and the stored data must then match the resulting
 * element count exactly, whether it comes as raw bytes or as a typed list. Attributes that contain
 * a tensor go through the same decoding. Anything unsupported or inconsistent comes back as an
 * error text that names the tensor or attribute.
 */
#include "platform/nn/tensor_proto.hpp"

#include <cstring>
#include <type_traits>

#include <onnx/onnx_pb.h>

#include "platform/nn/limits.hpp"

namespace tolvo::nn::detail {
namespace {

std::string tensor_label(const onnx::TensorProto& proto) {
  return proto.name().empty() ? std::string("unnamed tensor") : "tensor '" + proto.name() + "'";
}

template <class Out, class Repeated>
Result<std::vector<Out>, std::string> copy_repeated(const Repeated& field, int64_t count, const std::string& label) {
  // The list must match the shape exactly, so a short list is an error and is not padded. The copy
  // below converts element by element, which is how doubles become floats and int32 values become
  // int64.
  if (static_cast<int64_t>(field.size()) != count)
    return Err{label + " holds " + std::to_string(field.size()) + " values where its shape needs " + std::to_string(count)};
  return std::vector<Out>(field.begin(), field.end());
}

// Reads count values of type Stored from raw bytes and converts them to Out. The bytes are taken
// in the machine's own order, which agrees with ONNX's little-endian raw data on little-endian
// hosts.
template <class Stored, class Out>
Result<std::vector<Out>, std::string> copy_raw(const std::string& raw, int64_t count, const std::string& label) {
  if (raw.size() != static_cast<std::size_t>(count) * sizeof(Stored))
    return Err{label + " holds " + std::to_string(raw.size()) + " bytes where its shape needs " +
               std::to_string(static_cast<std::size_t>(count) * sizeof(Stored))};
  if constexpr (std::is_same_v<Stored, Out>) {
    std::vector<Out> out(static_cast<std::size_t>(count));
    // An empty vector may return a null pointer, which memcpy must not be given, so a count of
    // zero skips the copy.
    if (count) std::memcpy(out.data(), raw.data(), raw.size());
    return out;
  } else {
    // The string's bytes need not be aligned for Stored, so they are copied into a typed vector
    // before being converted, instead of being read through a cast pointer.
    std::vector<Stored> stored(static_cast<std::size_t>(count));
    if (count) std::memcpy(stored.data(), raw.data(), raw.size());
    return std::vector<Out>(stored.begin(), stored.end());
  }
}

}  // namespace

Result<HostTensor, std::string> decode_tensor(const onnx::TensorProto& proto) {
  const std::string label = tensor_label(proto);
  // External and segmented tensors do not carry their full data in this message, so they are
  // turned away before the size checks could report a misleading count.
  if (proto.data_location() == onnx::TensorProto::EXTERNAL) return Err{label + " refers to external data, which is not supported"};
  if (proto.has_segment()) return Err{label + " is segmented, which is not supported"};
  HostTensor out;
  for (int64_t d : proto.dims()) out.shape.push_back(d);
  // A tensor without dimensions is a scalar and needs exactly one value; a zero dimension means no
  // values at all.
  auto count = checked_elements(out.shape);
  if (!count) return Err{label + ": " + count.error()};
  const bool raw = proto.has_raw_data();
  switch (proto.data_type()) {
    case onnx::TensorProto::FLOAT: {
      out.dtype = DType::f32;
      auto data = raw ? copy_raw<float, float>(proto.raw_data(), *count, label)
                      : copy_repeated<float>(proto.float_data(), *count, label);
      if (!data) return Err{data.error()};
      out.floats = std::move(*data);
      return out;
    }
    case onnx::TensorProto::DOUBLE: {
      // Doubles are narrowed to float and labelled f32, so later code sees a single floating-point
      // type, at the cost of precision.
      out.dtype = DType::f32;
      auto data = raw ? copy_raw<double, float>(proto.raw_data(), *count, label)
                      : copy_repeated<float>(proto.double_data(), *count, label);
      if (!data) return Err{data.error()};
      out.floats = std::move(*data);
      return out;
    }
    case onnx::TensorProto::INT32: {
      // The values are widened to int64 for storage, while dtype still records that the model
      // declared 32-bit integers.
      out.dtype = DType::i32;
      auto data = raw ? copy_raw<int32_t, int64_t>(proto.raw_data(), *count, label)
                      : copy_repeated<int64_t>(proto.int32_data(), *count, label);
      if (!data) return Err{data.error()};
      out.ints = std::move(*data);
      return out;
    }
    case onnx::TensorProto::INT64: {
      out.dtype = DType::i64;
      auto data = raw ? copy_raw<int64_t, int64_t>(proto.raw_data(), *count, label)
                      : copy_repeated<int64_t>(proto.int64_data(), *count, label);
      if (!data) return Err{data.error()};
      out.ints = std::move(*data);
      return out;
    }
    default:
      return Err{label + " has element type " + std::to_string(proto.data_type()) + ", which is not supported"};
  }
}

// The declared type selects which field is read and sets kind, which tells the reader which member
// of Attribute holds the value. An attribute whose type was left undefined ends in the default
// branch and is refused.
Result<Attribute, std::string> decode_attribute(const onnx::AttributeProto& proto) {
  const std::string label = "attribute '" + proto.name() + "'";
  Attribute a;
  switch (proto.type()) {
    case onnx::AttributeProto::INT: a.kind = Attribute::Kind::integer; a.i = proto.i(); return a;
    case onnx::AttributeProto::FLOAT: a.kind = Attribute::Kind::real; a.f = proto.f(); return a;
    case onnx::AttributeProto::STRING: a.kind = Attribute::Kind::text; a.s = proto.s(); return a;
    case onnx::AttributeProto::INTS:
      // The length is checked before the copy, so an oversized list is refused without allocating
      // memory for it.
      if (static_cast<std::size_t>(proto.ints_size()) > limits::max_attribute_values) return Err{label + " has too many values"};
      a.kind = Attribute::Kind::integers;
      a.ints.assign(proto.ints().begin(), proto.ints().end());
      return a;
    case onnx::AttributeProto::FLOATS:
      if (static_cast<std::size_t>(proto.floats_size()) > limits::max_attribute_values) return Err{label + " has too many values"};
      a.kind = Attribute::Kind::reals;
      a.floats.assign(proto.floats().begin(), proto.floats().end());
      return a;
    case onnx::AttributeProto::TENSOR: {
      auto t = decode_tensor(proto.t());
      // The tensor's error is nested behind the attribute's name, for example: attribute 'value':
      // tensor 'x' holds 3 values where its shape needs 4.
      if (!t) return Err{label + ": " + t.error()};
      a.kind = Attribute::Kind::tensor;
      a.t = std::move(*t);
      return a;
    }
    default:
      return Err{label + " has attribute type " + std::to_string(proto.type()) + ", which is not supported"};
  }
}

}  // namespace tolvo::nn::detail
