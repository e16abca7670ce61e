/*
 * Builds the wording of decoding errors: what was found, and what was expected instead.
 */
#include "platform/json/codec.hpp"

namespace tolvo::json {

std::string describe_unexpected(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // Signed and unsigned integers are read separately, so values above the int64 maximum print
    // unchanged.
    case Value::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Value::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Value::value_t::number_float: return "floating point `" + format_f64(v.get<double>()) + "`";
    case Value::value_t::string: {
      std::string quoted;
      // Escaping keeps quotes and control characters in the input from garbling the message.
      append_escaped(quoted, v.get_ref<const std::string&>());
      return "string " + quoted;
    }
    case Value::value_t::array: return "sequence";
    case Value::value_t::object: return "map";
    // Covers the remaining kinds, so every value gets some description.
    default: return "value";
  }
}

// An integer 5 where text was wanted gives "invalid type: integer `5`, expected a string".
std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

std::string expected_one_of(const std::string_view* names, std::size_t count) {
  auto tick = [](std::string_view s) { return "`" + std::string(s) + "`"; };
  // An empty list still completes a sentence ending in "expected".
  if (count == 0) return "nothing";
  if (count == 1) return tick(names[0]);
  if (count == 2) return tick(names[0]) + " or " + tick(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += tick(names[i]);
  }
  return out;
}

}  // namespace tolvo::json
