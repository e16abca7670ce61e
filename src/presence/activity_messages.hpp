// The two SET_ACTIVITY requests the presence thread sends: show an activity, and clear it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/value.hpp"
#include "src/discord_ipc/ipc_error.hpp"
#include "src/discord_ipc/ipc_options.hpp"
#include "src/discord_ipc/ipc_socket.hpp"
#include "src/presence/presence_update.hpp"

namespace tolvo::presence {

// The open, handshaken connection, or nothing.
using SocketSlot = std::optional<discord_ipc::IpcSocket>;

inline constexpr std::string_view refused_activity_text = "Discord refused the activity";

// `start` 0 leaves out the timestamps. The nonce is added when the request is sent.
json::Value activity_request(const PresenceUpdate& activity, std::uint64_t start, std::uint64_t pid);
json::Value clear_request(std::uint64_t pid);
std::string activity_nonce(std::uint64_t counter);

// Connects when the slot is empty, then shows the activity. After success the slot holds the connection;
// after any failure it is empty and the connection has been closed politely.
discord_ipc::IpcResult<void> push_activity(SocketSlot& slot, const PresenceUpdate& activity, std::uint64_t start,
                                           std::uint64_t counter, const discord_ipc::IpcOptions& options = {});

// Clears the activity on an open connection (whatever the answer) and closes it; sends nothing when the
// slot is empty. The slot is empty afterwards.
void clear_presence_and_close(SocketSlot& slot, const discord_ipc::IpcOptions& options = {});

}  // namespace tolvo::presence
