/*
 * Turns the text form of a channel into its id and sends messages to the page as callback scripts,
 * with the channel id in the place of the callback id.
 */
#include "platform/shell/bridge/channel.hpp"

#include <charconv>

#include "platform/shell/bridge/page_script.hpp"

namespace tolvo::shell {

std::optional<std::uint32_t> parse_channel_id(std::string_view text) {
  if (!text.starts_with(channel_prefix)) return std::nullopt;
  const auto digits = text.substr(channel_prefix.size());
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The number must fill the rest of the text: "__CHANNEL__:42" gives 42, while "__CHANNEL__:",
  // "__CHANNEL__:4x" and "__CHANNEL__:4294967296" give nothing.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

void Channel::send(const json::Value& message) const { link_->send(page_, callback_script(id_, json_text(message))); }

}  // namespace tolvo::shell
