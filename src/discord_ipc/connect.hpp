// Finding the Discord client's socket and greeting it.
#pragma once

#include <string>

#include "src/discord_ipc/frames.hpp"
#include "src/discord_ipc/ipc_options.hpp"
#include "src/discord_ipc/ipc_socket.hpp"

namespace tolvo::discord_ipc {

// {"client_id": the application id, "v": 1}
json::Value handshake_payload();

// Tries discord-ipc-0 to discord-ipc-9 in order and handshakes on the first that connects to a process of
// our own user; a refused handshake ends the search. Fails with "Discord isn't open" when none connects.
IpcResult<IpcSocket> connect_discord(const IpcOptions& options = {});

}  // namespace tolvo::discord_ipc
