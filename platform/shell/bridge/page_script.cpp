/*
 * Builds the JavaScript text that carries values into a page. A value becomes JSON text, the JSON
 * becomes an ASCII string literal, and the script parses it back with JSON.parse, so page data is
 * never placed in the script as code. Malformed UTF-8 is replaced along the way instead of
 * failing.
 */
#include "platform/shell/bridge/page_script.hpp"

#include <cstdio>

namespace tolvo::shell {
namespace {

constexpr std::string_view bridge_object = "window.__TOLVO_SHELL__";

// Decodes one UTF-8 sequence at `i`; returns U+FFFD and advances one byte when it is malformed.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte gives the length; 0 marks a stray continuation byte or an impossible lead. For
  // E2 82 AC the length is 3, the lead contributes 2, and the two following bytes make it 0x82 and
  // then 0x20AC.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest code each length may carry, indexed by length. It rejects overlong forms: C0 80
  // decodes to 0, which is below 0x80.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += length;
  return code;
}

void append_unit(std::string& out, unsigned unit) {
  // Six characters and the terminating zero fit as long as unit is at most 0xFFFF.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
  out += buffer;
}

}  // namespace

std::string js_string_literal(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = next_code_point(text, i);
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      append_unit(out, static_cast<unsigned>(code));
    } else {
      const char32_t v = code - 0x10000;
      append_unit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
      append_unit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
  }
  out += '"';
  return out;
}

std::string json_text(const json::Value& value) {
  // The default error handler would throw on invalid UTF-8; this one substitutes U+FFFD. The
  // indent of -1 keeps the text on one line.
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string callback_script(std::uint32_t id, std::string_view json) {
  // Id 7 with the JSON {"a":1} gives window.__TOLVO_SHELL__.run(7,JSON.parse("{\"a\":1}")).
  return std::string(bridge_object) + ".run(" + std::to_string(id) + ",JSON.parse(" + js_string_literal(json) + "))";
}

std::string event_script(std::string_view event, std::string_view json) {
  return std::string(bridge_object) + ".deliver(" + js_string_literal(event) + ",JSON.parse(" +
         js_string_literal(json) + "))";
}

}  // namespace tolvo::shell
