/*
 * Hands out the roster as a vector of the caller's own and builds a user from an id and a name
 * without any lookup, so the false badge and ban flags are starting values, not checked results.
 */
#include "src/detect/verify.hpp"

#include <string>

namespace tolvo::detect {

std::vector<players::RosterPlayer> snapshot_roster(const players::Players& players) { return players.roster(); }

cache::RobloxUser user_from_roster(std::uint64_t id, std::string_view roster_username) {
  return cache::RobloxUser{.id = id,
                           .name = std::string(roster_username),
                           .display_name = std::string(roster_username),
                           .has_verified_badge = false,
                           .avatar_url = std::nullopt,
                           .created = std::nullopt,
                           .is_banned = false};
}

}  // namespace tolvo::detect
