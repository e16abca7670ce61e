/*
 * Turns JSON text into a Value by feeding a SAX handler that assembles the tree itself. Open
 * containers sit on a stack of frames; a scalar or a finished container goes through put into the
 * innermost frame, or becomes the root when no frame is left. A handler method that returns false
 * stops the parse, and parse_strict then turns the recorded error into its message.
 */
#include "platform/json/parse.hpp"

#include <set>
#include <vector>

namespace tolvo::json {
namespace {

// Builds the value while refusing duplicate keys and deep nesting, which the stock parser allows.
class StrictBuilder final : public nlohmann::json_sax<Value> {
 public:
  bool null() override { return put(Value(nullptr)); }
  bool boolean(bool v) override { return put(Value(v)); }
  bool number_integer(number_integer_t v) override { return put(Value(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Value(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(v)); }
  bool string(string_t& v) override { return put(Value(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Value::object()); }
  bool start_array(std::size_t) override { return open(Value::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // The set takes a copy of the key, so the original can still be moved into pending_key for the
  // value that follows.
  bool key(string_t& k) override {
    Frame& frame = stack_.back();
    if (!frame.keys.insert(k).second) return fail("duplicate field `" + k + "`");
    frame.pending_key = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& error) override {
    error_position_ = position;
    // A finished root with no open frame means the value itself was fine and the error lies in
    // what came after it.
    if (root_complete_ && stack_.empty()) {
      error_ = "trailing characters";
    } else {
      error_ = describe(error.what(), last_token);
    }
    return false;
  }

  bool root_complete() const { return root_complete_; }
  Value take_root() { return std::move(root_); }
  const std::string& error() const { return error_; }
  std::size_t error_position() const { return error_position_; }
  bool has_error() const { return !error_.empty(); }

 private:
  struct Frame {
    Value value;
    std::set<std::string> keys;
    // Waits here from key until put uses it, also while a nested container is being built in
    // frames above.
    std::string pending_key;
  };

  // For {"a":[1]}, the 1 is appended to the array's frame; closing the array then puts it into the
  // object under the pending key "a".
  bool put(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      root_complete_ = true;
      return true;
    }
    Frame& frame = stack_.back();
    if (frame.value.is_object()) {
      frame.value.emplace(std::move(frame.pending_key), std::move(v));
    } else {
      frame.value.push_back(std::move(v));
    }
    return true;
  }

  bool open(Value container) {
    // The check runs before the push, so 128 open containers are accepted and opening one more
    // fails.
    if (static_cast<int>(stack_.size()) >= max_depth) return fail("recursion limit exceeded");
    stack_.push_back(Frame{std::move(container), {}, {}});
    return true;
  }

  bool close() {
    // The value must be moved out before the pop, which destroys the frame, and put must see the
    // parent on top.
    Value done = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(done));
  }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The stock text reads "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
  // while parsing value - unexpected end of input; expected ..."; keep only what follows the location.
  static std::string describe(std::string_view what, const std::string& last_token) {
    auto colon = what.find(": ");
    std::string detail(colon == std::string_view::npos ? what : what.substr(colon + 2));
    if (detail.empty()) detail = "invalid JSON near '" + last_token + "'";
    return detail;
  }

  std::vector<Frame> stack_;
  Value root_;
  bool root_complete_ = false;
  std::string error_;
  std::size_t error_position_ = 0;
};

// Line and column (both from 1) of the byte at `position`, counted the way editors count them.
std::string location(std::string_view text, std::size_t position) {
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

Result<Value, std::string> parse_strict(std::string_view text) {
  StrictBuilder builder;
  bool accepted = false;
  try {
    // The last argument makes the parser demand the end of input after the value.
    accepted = Value::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& e) {
    return Err{std::string(e.what())};
  }
  if (accepted && builder.root_complete()) return builder.take_root();
  if (!builder.has_error()) return Err{std::string("EOF while parsing a value")};
  // Position 0 means none was recorded, as after fail, so the message goes out without a location.
  if (builder.error_position() > 0) return Err{builder.error() + location(text, builder.error_position())};
  return Err{builder.error()};
}

}  // namespace tolvo::json
