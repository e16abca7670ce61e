// Streaming JSON writer in one of two styles: compact (replies to pages) or pretty (the user's files: two
// spaces per level, "key": value, "[]" and "{}" when empty, no line break at the end). Keys come out in
// the order they are written, so records control their own key order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.hpp"

namespace tolvo::json {

enum class Style { compact, pretty };

class Writer {
 public:
  explicit Writer(Style style = Style::compact) : style_(style) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void number_f32(float value);   // non-finite values are written as null
  void number_f64(double value);  // non-finite values are written as null
  void string(std::string_view value);
  void value(const Value& value);  // any parsed value, in this writer's style

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  struct Level {
    bool object;
    int entries;
  };
  void before_value();
  void close(char bracket);
  void newline_and_indent(std::size_t depth);

  Style style_;
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// JSON string escaping: quote, backslash and control characters; everything else, non-ASCII included,
// stays as it is.
void append_escaped(std::string& out, std::string_view text);

}  // namespace tolvo::json
