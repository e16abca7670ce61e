/*
 * Checks a server selection before it reaches the shared state; a refusal returns early, so the
 * earlier target stays.
 */
#include "src/players/watch_roster.hpp"

#include <algorithm>

#include "build_config.hpp"

namespace tolvo::players {
namespace {

bool is_guild_id(std::string_view text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<void, AppError> watch_roster(Players& players, std::string_view api, const std::optional<std::string>& guild_id) {
  while (!api.empty() && api.back() == '/') api.remove_suffix(1);
  // Fetches send the session token to this base, hence the exact match.
  if (api != build::api_origin) return Err{AppError::runtime("that server is not valid")};
  std::optional<WatchTarget> target;
  if (guild_id) {
    if (!is_guild_id(*guild_id)) return Err{AppError::runtime("that server is not valid")};
    target = WatchTarget{std::string(api), *guild_id};
  }
  // Stored before the wake, so the pass it starts finds the new target.
  players.set_watch_target(std::move(target));
  players.wake();
  return Ok{};
}

}  // namespace tolvo::players
