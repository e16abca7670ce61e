/*
 * Pairs names read from a capture with players on the roster while tolerating reading errors. Each
 * candidate is compared with the whole roster and keeps its closest player; the matches are then
 * sorted so that a closer match claims a player before a weaker one. A comparison goes from strict
 * to loose: equality apart from case, equal skeletons, then skeletons one edit apart. No state is
 * kept between calls.
 */
#include "src/detect/roster_match.hpp"

#include <algorithm>

#include "platform/base/ascii.hpp"
#include "platform/base/unicode.hpp"

namespace tolvo::detect {
namespace {

// Measured in bytes on the roster's skeleton, after separators are gone: "Al_ex1" becomes "alexl",
// 5 bytes, so it allows no edit.
constexpr std::size_t min_one_edit_skeleton_bytes = 6;
constexpr float matched_score_bonus = 2.0f;

char fold_look_alike(char c) {
  switch (c) {
    case '0': return 'o';
    case '1': case 'i': case '|': return 'l';
    case '2': return 'z';
    case '5': return 's';
    case '6': case '9': case 'q': return 'g';
    case '8': return 'b';
    default: return c;
  }
}

// Exactly one substitution, insertion or deletion apart, compared by characters.
bool one_edit_apart(std::string_view read_skeleton, std::string_view roster_skeleton) {
  // Decoding first makes a multi-byte character count once: as bytes, "é" read as "e" would be a
  // substitution plus a deletion.
  const std::u32string s = unicode::decode_utf8(read_skeleton);
  const std::u32string t = unicode::decode_utf8(roster_skeleton);
  const std::size_t n = s.size();
  const std::size_t m = t.size();
  // The smaller length is subtracted from the larger because an unsigned difference would wrap
  // around.
  if ((n > m ? n - m : m - n) > 1) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  bool edited = false;
  while (i < n && j < m) {
    if (s[i] == t[j]) {
      ++i;
      ++j;
      continue;
    }
    if (edited) return false;
    edited = true;
    // At the first mismatch, equal lengths mean a substitution and both sides step on; otherwise
    // only the longer side skips its extra character.
    if (n == m) {
      ++i;
      ++j;
    } else if (n > m) {
      ++i;
    } else {
      ++j;
    }
  }
  // Characters left over count as edits: "marcus" against "marcu" ends with i = j = 5 and one
  // left, so it passes. Equal strings give 0 and pass too, but name_match_level has already
  // handled them.
  return (n - i) + (m - j) + (edited ? 1 : 0) <= 1;
}

}  // namespace

std::string name_skeleton(std::string_view text) {
  // Byte by byte is the same as character by character here: only ASCII bytes change.
  std::string skeleton;
  skeleton.reserve(text.size());
  for (char c : text) {
    // Lowering comes before folding, so that "I" and "Q" reach the cases for "i" and "q".
    c = ascii::to_lower(c);
    if (c == ' ' || c == '-' || c == '.' || c == '_') continue;
    skeleton += fold_look_alike(c);
  }
  return skeleton;
}

std::optional<MatchLevel> name_match_level(std::string_view read, std::string_view roster_name) {
  if (ascii::equals_ignoring_case(read, roster_name)) return MatchLevel::Exact;
  const std::string s = name_skeleton(read);
  const std::string t = name_skeleton(roster_name);
  if (s == t) return MatchLevel::LookAlike;
  if (t.size() < min_one_edit_skeleton_bytes) return std::nullopt;
  if (one_edit_apart(s, t)) return MatchLevel::OneEdit;
  return std::nullopt;
}

std::optional<RosterMatch> best_roster_match(const std::vector<players::RosterPlayer>& roster, std::size_t index,
                                             const ocr::Candidate& candidate) {
  const players::RosterPlayer* best = nullptr;
  MatchLevel best_level = MatchLevel::OneEdit;
  for (const auto& player : roster) {
    const auto level = name_match_level(candidate.username, player.username);
    // The null test lets a first OneEdit match in, as best_level already starts there; the strict
    // comparison keeps the earlier player on a tie.
    if (level && (best == nullptr || *level < best_level)) {
      best = &player;
      best_level = *level;
    }
  }
  if (best == nullptr) return std::nullopt;
  RosterMatch match{index, best_level, best->id, candidate};
  match.candidate.username = best->username;
  match.candidate.score = candidate.score + matched_score_bonus;
  return match;
}

std::vector<RosterPair> match_roster(const std::vector<ocr::Candidate>& candidates,
                                     const std::vector<players::RosterPlayer>& roster) {
  std::vector<RosterMatch> matches;
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    if (auto match = best_roster_match(roster, index, candidates[index])) matches.push_back(std::move(*match));
  }
  std::sort(matches.begin(), matches.end(), [](const RosterMatch& a, const RosterMatch& b) {
    // Each index occurs at most once, so no two matches compare equal and the unstable sort still
    // gives one fixed order.
    return std::pair(a.level, a.candidate_index) < std::pair(b.level, b.candidate_index);
  });
  std::vector<RosterPair> result;
  for (auto& match : matches) {
    // Compared by name because the roster id may be absent. If candidate 0 is one edit from
    // "Marcus" and candidate 1 equals it, candidate 1 is kept and candidate 0 is dropped, without
    // trying another player.
    const bool seen = std::any_of(result.begin(), result.end(), [&](const RosterPair& kept) {
      return ascii::equals_ignoring_case(kept.second.username, match.candidate.username);
    });
    if (!seen) result.emplace_back(match.roster_id, std::move(match.candidate));
  }
  return result;
}

}  // namespace tolvo::detect
