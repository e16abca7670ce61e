// Matching a capture's username candidates with the watched server's roster. Reading errors that are
// tolerated: letter case, separators, look-alike digits and letters, and one wrong, missing or extra
// character in names of six or more characters. A matched candidate takes the name as the roster writes
// it and a score above every unmatched one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/ocr/username.hpp"
#include "src/players/roster_player.hpp"

namespace tolvo::detect {

// Lower is better.
enum class MatchLevel : std::uint8_t {
  Exact = 0,      // equal up to ASCII letter case
  LookAlike = 1,  // equal skeletons
  OneEdit = 2,    // skeletons one edit apart, the roster's at least 6 bytes long
};

struct RosterMatch {
  // Position in the candidate list handed in.
  std::size_t candidate_index = 0;
  MatchLevel level = MatchLevel::Exact;
  std::optional<std::uint64_t> roster_id;
  // The candidate with the roster's spelling and its score raised by 2.
  ocr::Candidate candidate;
};

using RosterPair = std::pair<std::optional<std::uint64_t>, ocr::Candidate>;

// ASCII lower case, without " ", "-", "." and "_", with look-alikes folded: 0→o, 1 i |→l, 2→z, 5→s,
// 6 9 q→g, 8→b.
std::string name_skeleton(std::string_view text);

std::optional<MatchLevel> name_match_level(std::string_view read, std::string_view roster_name);

// The first roster player with the lowest level, or none.
std::optional<RosterMatch> best_roster_match(const std::vector<players::RosterPlayer>& roster, std::size_t index,
                                             const ocr::Candidate& candidate);

// `candidates` best-scored first. The matches ordered by level, then candidate position; each roster
// player at most once, through its best match.
std::vector<RosterPair> match_roster(const std::vector<ocr::Candidate>& candidates,
                                     const std::vector<players::RosterPlayer>& roster);

}  // namespace tolvo::detect
