/*
 * Appends JSON text to a single string as the calls arrive, without building a tree. Scalars, keys
 * and opening brackets first pass through before_value, which uses the stack of open levels to
 * place commas and line breaks. Callers must write a key before each value in an object and pair
 * every begin with its end.
 */
#include "platform/json/writer.hpp"

#include <cmath>

#include "platform/json/number_format.hpp"

namespace tolvo::json {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  // The unsigned type keeps bytes from 0x80 up out of the control range below, where a signed char
  // would be negative.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void Writer::newline_and_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

// Inside an object the comma and line break belong to the key. The key sets after_key_, and the
// value after it clears the flag and adds no separator.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // The count is tested before it grows, so the first entry gets no comma and later ones do.
  if (level.entries++ > 0) out_.push_back(',');
  if (style_ == Style::pretty) newline_and_indent(levels_.size());
}

void Writer::key(std::string_view name) {
  before_value();
  append_escaped(out_, name);
  out_ += style_ == Style::pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  out_.push_back('{');
  levels_.push_back({true, 0});
}

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  levels_.push_back({false, 0});
}

// Needs an open level. The level is popped before indenting so that the bracket lines up with the
// line that opened it; an empty container stays "[]" or "{}".
void Writer::close(char bracket) {
  bool had_entries = levels_.back().entries > 0;
  levels_.pop_back();
  if (had_entries && style_ == Style::pretty) newline_and_indent(levels_.size());
  out_.push_back(bracket);
}

void Writer::end_object() { close('}'); }
void Writer::end_array() { close(']'); }

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void Writer::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void Writer::number_f32(float value) {
  // Tested before before_value, because null() makes that call itself and a second one would count
  // an extra entry.
  if (!std::isfinite(value)) return null();
  before_value();
  out_ += format_f32(value);
}

void Writer::number_f64(double value) {
  if (!std::isfinite(value)) return null();
  before_value();
  out_ += format_f64(value);
}

void Writer::string(std::string_view value) {
  before_value();
  append_escaped(out_, value);
}

// Recurses through containers using the same public calls, so separators and style come out as for
// hand-written records. Kinds without a JSON form, such as binary, become null.
void Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return null();
    case Value::value_t::boolean: return boolean(v.get<bool>());
    case Value::value_t::number_integer: return integer(v.get<std::int64_t>());
    case Value::value_t::number_unsigned: return unsigned_integer(v.get<std::uint64_t>());
    case Value::value_t::number_float: return number_f64(v.get<double>());
    case Value::value_t::string: return string(v.get_ref<const std::string&>());
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, item] : v.items()) {
        key(k);
        value(item);
      }
      return end_object();
    case Value::value_t::array:
      begin_array();
      for (const auto& item : v) value(item);
      return end_array();
    default: return null();
  }
}

}  // namespace tolvo::json
