// What a capture takes from the roster besides the match: a copy of the list, and the user of a matched
// entry that carries its Roblox id.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "src/cache/roblox_user.hpp"
#include "src/players/players.hpp"

namespace tolvo::detect {

std::vector<players::RosterPlayer> snapshot_roster(const players::Players& players);

// The roster's name as name and display name; avatar, creation date and ban are filled in later.
cache::RobloxUser user_from_roster(std::uint64_t id, std::string_view roster_username);

}  // namespace tolvo::detect
