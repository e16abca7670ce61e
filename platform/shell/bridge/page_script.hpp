// The small scripts by which replies, channel messages and events reach a page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/value.hpp"

namespace tolvo::shell {

// A JavaScript string literal for any text; everything outside printable ASCII is escaped, and bytes that
// are not UTF-8 become U+FFFD, so the script always parses.
std::string js_string_literal(std::string_view text);

// JSON text of a value, with bytes that are not UTF-8 replaced.
std::string json_text(const json::Value& value);

// Calls the page's callback `id` with the JSON value `json`.
std::string callback_script(std::uint32_t id, std::string_view json);
// Hands an event to the page's listeners.
std::string event_script(std::string_view event, std::string_view json);

}  // namespace tolvo::shell
