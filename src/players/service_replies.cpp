/*
 * Turns the id text and player list of decoded replies into the values the roster client stores.
 */
#include "src/players/service_replies.hpp"

#include <charconv>

#include "src/ocr/username.hpp"

namespace tolvo::players {

std::optional<std::uint64_t> parse_roblox_id(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The digit loop does not bound the value: 18446744073709551616 passes it and is refused here.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return id;
}

std::vector<RosterPlayer> keep_valid_roster_names(std::vector<RosterPlayer> players) {
  std::vector<RosterPlayer> kept;
  for (auto& player : players) {
    // Counts kept players only: 205 players with 10 invalid names give 195.
    if (kept.size() == max_roster_players) break;
    if (ocr::is_valid_username(player.username)) kept.push_back(std::move(player));
  }
  return kept;
}

}  // namespace tolvo::players
