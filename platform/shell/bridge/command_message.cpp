/*
 * Parses the text of one command message and checks the two ids through which the page can be
 * answered. The remaining fields are passed on unchecked, so callers must test the type of cmd,
 * payload and options themselves.
 */
#include "platform/shell/bridge/command_message.hpp"

#include <limits>

#include "platform/json/parse.hpp"

namespace tolvo::shell {
namespace {

Result<std::uint32_t, std::string> callback_id(const json::Value& message, const char* key) {
  const auto found = message.find(key);
  // Negative numbers, fractions and texts are refused. The value is compared at 64 bits before
  // narrowing: 4294967295 passes, while 4294967296 would otherwise wrap to 0 and name another
  // callback.
  if (found == message.end() || !found->is_number_unsigned() ||
      found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return Err(std::string("command message without a valid `") + key + "`");
  }
  return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

}  // namespace

Result<CommandMessage, std::string> parse_command_message(std::string_view text) {
  auto parsed = json::parse_strict(text);
  if (!parsed) return Err("command message is not JSON: " + parsed.error());
  if (!parsed->is_object()) return Err(std::string("command message is not an object"));
  auto callback = callback_id(*parsed, "callback");
  if (!callback) return Err(callback.error());
  auto error = callback_id(*parsed, "error");
  if (!error) return Err(error.error());
  CommandMessage message;
  message.callback = *callback;
  message.error = *error;
  if (auto cmd = parsed->find("cmd"); cmd != parsed->end()) message.cmd = std::move(*cmd);
  if (auto payload = parsed->find("payload"); payload != parsed->end()) {
    // Keeps a missing payload apart from an explicit null, since both leave a null value in the
    // field.
    message.has_payload = true;
    message.payload = std::move(*payload);
  }
  if (auto options = parsed->find("options"); options != parsed->end()) message.options = std::move(*options);
  return message;
}

}  // namespace tolvo::shell
