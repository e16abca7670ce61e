/*
 * Picks the socket folder from the environment and builds numbered socket paths inside it.
 */
#include "src/discord_ipc/socket_path.hpp"

#include <array>
#include <cstdlib>

namespace tolvo::discord_ipc {

std::optional<std::string> process_env(const char* name) {
  // Copied at once, since a later change to the environment may invalidate the pointer. A variable
  // set to nothing gives an empty string, not none.
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string discord_socket_dir(const EnvLookup& env) {
  constexpr std::array<const char*, 4> names = {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"};
  for (const char* name : names) {
    auto value = env(name);
    if (value && !value->empty()) return *value;
  }
  return "/tmp";
}

// "/run/user/1000" and 3 give "/run/user/1000/discord-ipc-3"; a trailing slash isn't doubled.
std::string discord_socket_path(const std::string& dir, std::size_t index) {
  std::string name = "discord-ipc-" + std::to_string(index);
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace tolvo::discord_ipc
