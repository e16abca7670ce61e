// Discord's own explanation of a refusal, as it may reach the user and the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.hpp"

namespace tolvo::discord_ipc {

inline constexpr std::size_t PEER_TEXT_MAX_CHARS = 200;

// The reply's data.message when it is a string, without control, format and separator characters (a
// right-to-left override or a line separator would disguise the text) and cut to 200 characters: another
// local program may answer on the socket, and its text is shown and logged.
std::optional<std::string> peer_message(const json::Value& reply);

// True when the reply's member "evt" is exactly the string `event`.
bool reply_event_is(const json::Value& reply, std::string_view event);

}  // namespace tolvo::discord_ipc
