// The client's failures are short texts that end up in front of the user as the presence status detail,
// so each text is part of the interface.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace tolvo::discord_ipc {

inline constexpr std::string_view not_open_text = "Discord isn't open";
inline constexpr std::string_view closed_text = "Discord closed the connection";
inline constexpr std::string_view no_answer_text = "Discord didn't answer";
inline constexpr std::string_view unexpected_reply_text = "Discord sent an unexpected reply";
inline constexpr std::string_view refused_connection_text = "Discord refused the connection";

template <class T>
using IpcResult = Result<T, std::string>;

}  // namespace tolvo::discord_ipc
