// Where the Discord client's socket is looked for: discord-ipc-0 to discord-ipc-9 in the first of
// XDG_RUNTIME_DIR, TMPDIR, TMP, TEMP that has a value, else /tmp.
#pragma once

#include <cstddef>
#include <string>

#include "src/discord_ipc/ipc_options.hpp"

namespace tolvo::discord_ipc {

inline constexpr std::size_t IPC_SOCKET_SLOTS = 10;

// An empty value is skipped: it would put the socket name relative to whatever folder we run in.
std::string discord_socket_dir(const EnvLookup& env);
std::string discord_socket_path(const std::string& dir, std::size_t index);

}  // namespace tolvo::discord_ipc
