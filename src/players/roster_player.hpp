// The two facts a capture needs from the service: the watched server and its player list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvo::players {

struct RosterPlayer {
  // The player's Roblox user id, when the service knows it.
  std::optional<std::uint64_t> id;
  // Always a valid Roblox username once stored.
  std::string username;

  bool operator==(const RosterPlayer&) const = default;
};

// The server the main page has selected.
struct WatchTarget {
  // The service's API base without trailing "/".
  std::string api;
  // 1 to 20 ASCII digits.
  std::string guild_id;

  bool operator==(const WatchTarget&) const = default;
};

inline constexpr std::size_t max_roster_players = 200;

}  // namespace tolvo::players
