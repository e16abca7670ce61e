// The strict record codec. A record declares its fields once, in order:
//
//   template <> struct tolvo::json::Record<CaptureSettings> {
//     static constexpr std::string_view name = "CaptureSettings";
//     static auto fields() {
//       return std::make_tuple(required("width", &CaptureSettings::width),
//                              optional("displayId", &CaptureSettings::display_id));
//     }
//   };
//
// and gets reading and writing with these rules: keys are written in declared order, absent optionals as
// null, non-finite floats as null; on reading, a record may be an object or an array of its values in
// declared order, unknown keys are ignored (unless the record sets `deny_unknown_fields`), a missing key
// without a default fails with "missing field `name`", integers must fit their type, enumerations must
// name a declared variant. Duplicate keys, deep nesting and trailing characters are refused by the parser.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/json/number_format.hpp"
#include "platform/json/parse.hpp"
#include "platform/json/value.hpp"
#include "platform/json/writer.hpp"

namespace tolvo::json {

// Either the value or a message. Containers and records hand the first inner message up unchanged,
// so it names the mismatch but not its position in the document.
template <class T>
using Decoded = Result<T, std::string>;

// How a value that did not fit is named in messages: `string "abc"`, `integer `5``, `null`, ...
std::string describe_unexpected(const Value& value);
std::string invalid_type(const Value& value, std::string_view expected);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
std::string expected_one_of(const std::string_view* names, std::size_t count);

// Declared without a body, so using a type that has no codec fails at compile time. Enable gives
// the partial specialisations below a place for their conditions.
template <class T, class Enable = void>
struct Codec;  // decode(const Value&) -> Decoded<T>; encode(Writer&, const T&)

// The position of a name is the numeric value of its enumerator, so enumerators must run from 0
// without gaps and in the same order as the names.
template <class E>
struct EnumNames;  // static constexpr std::array<std::string_view, N> names, in declaration order

// Providing fields() is what selects the record codec for T. The order of the fields matters as
// well, since it fixes the written key order and the meaning of each position in an array.
template <class T>
struct Record;  // static constexpr std::string_view name; static auto fields(); [deny_unknown_fields]

// ---- fields -------------------------------------------------------------------------------------------

template <class T, class M>
struct Field {
  using Owner = T;
  using Member = M;
  // A view, not a copy: the text must outlive the field, as a string literal does.
  std::string_view name;
  M T::*member;
  bool has_default;
  // Present even for required fields, so the member type must be default-constructible and, for
  // the copy into the record, copyable.
  M fallback;
};

template <class T, class M>
Field<T, M> required(std::string_view name, M T::*member) {
  // The empty fallback only fills the slot; has_default is false, so both record readers report an
  // absent value instead of using it.
  return {name, member, false, M{}};
}

// A missing key takes `fallback`.
template <class T, class M, class D>
Field<T, M> with_default(std::string_view name, M T::*member, D fallback) {
  // The explicit conversion lets the fallback have another type than the member, such as a string
  // literal for a std::string.
  return {name, member, true, M(std::move(fallback))};
}

// A missing key takes the member type's empty value (none, "", an empty list).
template <class T, class M>
Field<T, M> optional(std::string_view name, M T::*member) {
  // This covers absence only. A key present with null still goes to the member's codec, so a
  // std::string member refuses it while a std::optional member takes it as none.
  return {name, member, true, M{}};
}

// ---- scalars ------------------------------------------------------------------------------------------

template <>
struct Codec<bool> {
  static Decoded<bool> decode(const Value& v) {
    // Nothing is coerced: 0, 1 and "true" are all refused.
    if (!v.is_boolean()) return Err{invalid_type(v, "a boolean")};
    return v.get<bool>();
  }
  static void encode(Writer& w, bool v) { w.boolean(v); }
};

template <class T>
constexpr std::string_view integer_type_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

// bool counts as integral in C++, so it is excluded here and left to its own codec.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Decoded<T> decode(const Value& v) {
    constexpr auto type = integer_type_name<T>();
    // Tested before the signed case because the JSON type also reports unsigned numbers as
    // integers, and reading a large one as int64 would change its value.
    if (v.is_number_unsigned()) {
      auto n = v.get<std::uint64_t>();
      // For u8 the limit is 255, so 300 gives "invalid value: integer `300`, expected u8".
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return Err{out_of_range(v, type)};
      return static_cast<T>(n);
    }
    if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        // The sign is checked first; cast to unsigned, −1 would become the largest uint64.
        if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max())
          return Err{out_of_range(v, type)};
      } else {
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
          return Err{out_of_range(v, type)};
      }
      return static_cast<T>(n);
    }
    // Floating-point numbers end up here too, even whole ones such as 5.0.
    return Err{invalid_type(v, type)};
  }
  static void encode(Writer& w, T v) {
    // Two writer calls are needed because a uint64 above the int64 maximum does not fit the signed
    // one.
    if constexpr (std::is_unsigned_v<T>) w.unsigned_integer(v);
    else w.integer(v);
  }

 private:
  // Says "invalid value" rather than "invalid type": the kind was right, only the size was not.
  static std::string out_of_range(const Value& v, std::string_view type) {
    return "invalid value: " + describe_unexpected(v) + ", expected " + std::string(type);
  }
};

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static Decoded<F> decode(const Value& v) {
    // Integers are accepted and converted to double, which rounds some beyond 2^53. Null is
    // refused, so a non-finite float written as null reads back only through an optional, as none.
    if (!v.is_number()) return Err{invalid_type(v, std::is_same_v<F, float> ? "f32" : "f64")};
    double wide = v.get<double>();
    // Narrowing a double beyond the float range is undefined; such a number reads as infinity.
    if (std::is_same_v<F, float> && std::abs(wide) > std::numeric_limits<float>::max()) {
      // The sign survives: 1e300 read as a float gives infinity, −1e300 gives minus infinity.
      return wide > 0 ? std::numeric_limits<F>::infinity() : -std::numeric_limits<F>::infinity();
    }
    return static_cast<F>(wide);
  }
  static void encode(Writer& w, F v) {
    // The float is passed on at its own width; widened to double, 0.1f would be
    // 0.10000000149011612.
    if constexpr (std::is_same_v<F, float>) w.number_f32(v);
    else w.number_f64(v);
  }
};

template <>
struct Codec<std::string> {
  static Decoded<std::string> decode(const Value& v) {
    if (!v.is_string()) return Err{invalid_type(v, "a string")};
    return v.get<std::string>();
  }
  static void encode(Writer& w, const std::string& v) { w.string(v); }
};

// Any JSON value, taken and given back as it is.
template <>
struct Codec<Value> {
  static Decoded<Value> decode(const Value& v) { return v; }
  static void encode(Writer& w, const Value& v) { w.value(v); }
};

// ---- containers ---------------------------------------------------------------------------------------

template <class T>
struct Codec<std::optional<T>> {
  static Decoded<std::optional<T>> decode(const Value& v) {
    // Checked before the inner codec, so null means none even for an optional Value, which could
    // hold a null itself.
    if (v.is_null()) return std::optional<T>{};
    auto inner = Codec<T>::decode(v);
    if (!inner) return Err{std::move(inner).error()};
    return std::optional<T>(std::move(*inner));
  }
  static void encode(Writer& w, const std::optional<T>& v) {
    if (v) Codec<T>::encode(w, *v);
    else w.null();
  }
};

// Shared by vector and deque; it needs only value_type, push_back and iteration.
template <class List>
struct ListCodec {
  using Item = typename List::value_type;
  static Decoded<List> decode(const Value& v) {
    if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
    List out;
    for (const auto& item : v) {
      auto decoded = Codec<Item>::decode(item);
      // One bad item fails the whole list, and the items decoded so far are discarded.
      if (!decoded) return Err{std::move(decoded).error()};
      out.push_back(std::move(*decoded));
    }
    return out;
  }
  static void encode(Writer& w, const List& v) {
    w.begin_array();
    for (const auto& item : v) Codec<Item>::encode(w, item);
    w.end_array();
  }
};

template <class T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>> {};
template <class T>
struct Codec<std::deque<T>> : ListCodec<std::deque<T>> {};

// ---- enumerations -------------------------------------------------------------------------------------

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static Decoded<E> decode(const Value& v) {
    const auto& names = EnumNames<E>::names;
    if (!v.is_string()) return Err{invalid_type(v, "variant identifier")};
    const auto& text = v.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The match is exact, including case, and its index becomes the enumerator: with names "a"
      // and "b", the text "b" gives value 1.
      if (names[i] == text) return static_cast<E>(i);
    }
    return Err{"unknown variant `" + text + "`, expected " + expected_one_of(names.data(), names.size())};
  }
  static void encode(Writer& w, E v) { w.string(name_of(v)); }
  // at() throws std::out_of_range for a value without a name; a negative one becomes a huge index
  // and throws as well.
  static std::string_view name_of(E v) { return EnumNames<E>::names.at(static_cast<std::size_t>(v)); }
};

// Gives the name without a writer, for use outside JSON output.
template <class E>
std::string_view enum_name(E value) {
  return Codec<E>::name_of(value);
}

// ---- records ------------------------------------------------------------------------------------------

template <class T, class = void>
struct DeniesUnknownFields : std::false_type {};
// The flag's value counts, not just its presence: a record that declares it false behaves like one
// without it.
template <class T>
struct DeniesUnknownFields<T, std::void_t<decltype(Record<T>::deny_unknown_fields)>>
    : std::bool_constant<Record<T>::deny_unknown_fields> {};

// Chosen when Record<T> has a callable fields(), so a struct needs no codec of its own.
template <class T>
struct Codec<T, std::void_t<decltype(Record<T>::fields())>> {
  static Decoded<T> decode(const Value& v) {
    auto fields = Record<T>::fields();
    if (v.is_object()) return from_object(v, fields);
    if (v.is_array()) return from_array(v, fields);
    return Err{invalid_type(v, "struct " + std::string(Record<T>::name))};
  }

  static void encode(Writer& w, const T& record) {
    w.begin_object();
    // The comma fold runs from left to right, which is what puts the keys in declared order.
    std::apply([&](const auto&... field) { (encode_field(w, record, field), ...); }, Record<T>::fields());
    w.end_object();
  }

 private:
  template <class F>
  static void encode_field(Writer& w, const T& record, const F& field) {
    w.key(field.name);
    Codec<typename F::Member>::encode(w, record.*(field.member));
  }

  // Returns an empty string on success and the message otherwise, so a member's codec must never
  // fail with an empty message. The member is assigned only after its value has decoded.
  template <class F>
  static std::string decode_into(T& record, const F& field, const Value& item) {
    auto decoded = Codec<typename F::Member>::decode(item);
    if (!decoded) return std::move(decoded).error();
    record.*(field.member) = std::move(*decoded);
    return {};
  }

  // Works in two passes: the first takes the keys in the input and marks their fields as seen, the
  // second settles the fields that no key named. Input order therefore does not matter.
  template <class Tuple>
  static Decoded<T> from_object(const Value& v, const Tuple& fields) {
    constexpr std::size_t count = std::tuple_size_v<Tuple>;
    T record{};
    std::array<bool, count> seen{};
    for (const auto& [key, item] : v.items()) {
      bool matched = false;
      std::string error;
      for_each_indexed(fields, [&](std::size_t i, const auto& field) {
        // The walk over the tuple cannot stop early, so once a field has matched the remaining
        // calls return at once.
        if (matched || field.name != key) return;
        matched = true;
        seen[i] = true;
        error = decode_into(record, field, item);
      });
      if (!error.empty()) return Err{std::move(error)};
      // The message lists all declared names, so a misspelt key can be compared with them.
      if (!matched && DeniesUnknownFields<T>::value) {
        return Err{"unknown field `" + key + "`, expected " + expected_field_list(fields)};
      }
    }
    std::string missing;
    for_each_indexed(fields, [&](std::size_t i, const auto& field) {
      // Keeps the first gap in declared order: with "width" and "height" both required and absent,
      // only "width" is reported.
      if (seen[i] || !missing.empty()) return;
      if (!field.has_default) missing = "missing field `" + std::string(field.name) + "`";
      else record.*(field.member) = field.fallback;
    });
    if (!missing.empty()) return Err{std::move(missing)};
    return record;
  }

  // Matches values to fields by position, so only trailing fields can be left out, and only if
  // they have defaults. With three fields of which the last is optional, two values are enough,
  // while one value fails with "invalid length 1".
  template <class Tuple>
  static Decoded<T> from_array(const Value& v, const Tuple& fields) {
    constexpr std::size_t count = std::tuple_size_v<Tuple>;
    // Extra values are refused even when unknown keys would be ignored.
    if (v.size() > count) {
      return Err{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
    }
    T record{};
    std::string error;
    for_each_indexed(fields, [&](std::size_t i, const auto& field) {
      // After a failure the remaining fields are skipped, so the first message is the one
      // returned.
      if (!error.empty()) return;
      if (i < v.size()) {
        error = decode_into(record, field, v[i]);
      } else if (field.has_default) {
        record.*(field.member) = field.fallback;
      } else {
        error = "invalid length " + std::to_string(v.size()) + ", expected struct " +
                std::string(Record<T>::name) + " with " + std::to_string(count) + " elements";
      }
    });
    if (!error.empty()) return Err{std::move(error)};
    return record;
  }

  template <class Tuple>
  static std::string expected_field_list(const Tuple& fields) {
    std::array<std::string_view, std::tuple_size_v<Tuple>> names;
    // Stores views of the field names; they are used up in the call below, while the fields still
    // exist.
    for_each_indexed(fields, [&](std::size_t i, const auto& field) { names[i] = field.name; });
    return expected_one_of(names.data(), names.size());
  }

  // Tuple elements differ in type, so an ordinary loop cannot visit them. The fold calls fn once
  // per element, in order, with its index as a run-time value that can address arrays such as
  // seen.
  template <class Tuple, class Fn>
  static void for_each_indexed(const Tuple& fields, Fn&& fn) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (fn(I, std::get<I>(fields)), ...);
    }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
  }
};

// ---- entry points -------------------------------------------------------------------------------------

template <class T>
Decoded<T> decode(const Value& value) {
  return Codec<T>::decode(value);
}

// Parses `text` strictly and reads it as a T.
template <class T>
Decoded<T> read(std::string_view text) {
  auto parsed = parse_strict(text);
  // Syntax errors and mismatched values reach the caller through the same message type.
  if (!parsed) return Err{std::move(parsed).error()};
  return Codec<T>::decode(*parsed);
}

// Has no error result, but an enumerator without a name makes the encoder throw.
template <class T>
std::string write(const T& value, Style style = Style::compact) {
  Writer writer(style);
  Codec<T>::encode(writer, value);
  // Taken last, once the codec has closed every array and object it opened.
  return writer.take();
}

}  // namespace tolvo::json
