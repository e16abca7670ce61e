// One command message as a page posts it: {cmd, callback, error, payload, options}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"

namespace tolvo::shell {

struct CommandMessage {
  json::Value cmd;              // as sent; not necessarily a text
  std::uint32_t callback = 0;   // the page's callback for the reply
  std::uint32_t error = 0;      // the page's callback for a refusal
  bool has_payload = false;
  json::Value payload;
  json::Value options;
};

// Refuses messages without usable callback ids: nothing could ever answer them.
Result<CommandMessage, std::string> parse_command_message(std::string_view text);

}  // namespace tolvo::shell
