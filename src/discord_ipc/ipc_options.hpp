// What the client reads from its surroundings: the environment (for the socket folder) and how long it
// waits for a reply. Tests point both somewhere harmless; the program uses the defaults.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tolvo::discord_ipc {

inline constexpr std::chrono::milliseconds IPC_REPLY_TIMEOUT{3000};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);

struct IpcOptions {
  EnvLookup env = process_env;
  std::chrono::milliseconds reply_timeout = IPC_REPLY_TIMEOUT;
};

}  // namespace tolvo::discord_ipc
