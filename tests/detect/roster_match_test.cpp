/*
 * Tests how names read from the screen are matched to a list of known players. name_match_level
 * grades one pair of names, best_roster_match picks a player for one candidate, and match_roster
 * does so for a list of candidates, then orders the results and removes repeated players. The
 * grades run from Exact through LookAlike to OneEdit, and a lower grade takes precedence over
 * position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/detect/roster_match.hpp"
#include "src/detect/verify.hpp"

namespace tolvo::detect {
namespace {

using players::RosterPlayer;

// The raw text differs from the username, and the box, distance and mention flag have fixed
// values, so a test can tell whether matching carries them over unchanged.
ocr::Candidate candidate(std::string username, float score = 0.5f) {
  ocr::Candidate c;
  c.username = std::move(username);
  c.raw = "@" + c.username + ".";
  c.bbox = {3, 4, 50, 12};
  c.centre_distance = 0.25f;
  c.score = score;
  c.from_mention = true;
  return c;
}

TEST(NameMatchLevel, ToleratesTheUsualReadingErrors) {
  // Exact ignores ASCII case, and LookAlike compares the folded skeletons. OneEdit allows one
  // replaced, added or missing character, but not for short names: "Abcde" and "Abcdf" don't
  // match. "Jnathon" needs two edits, a missing letter and a replaced one, so it fails as well.
  const struct {
    const char* read;
    const char* roster;
    std::optional<MatchLevel> level;
  } cases[] = {
      {"BUILDERMAN", "BuilderMan", MatchLevel::Exact},
      {"Builder_Man", "BuilderMan", MatchLevel::LookAlike},
      {"B0BBY1", "Bobbyl", MatchLevel::LookAlike},
      {"Jonathon", "Jonathan", MatchLevel::OneEdit},
      {"Jonathann", "Jonathan", MatchLevel::OneEdit},
      {"Jonatan", "Jonathan", MatchLevel::OneEdit},
      {"XJonathan", "Jonathan", MatchLevel::OneEdit},
      {"Jonathan", "Jonathanx", MatchLevel::OneEdit},
      {"Abcde", "Abcdf", std::nullopt},
      {"Jonathan12", "Jonathan", std::nullopt},
      {"Jonathxx", "Jonathan", std::nullopt},
      {"Jnathon", "Jonathan", std::nullopt},
      {"QS2Z58", "gszzsb", MatchLevel::LookAlike},
      {"a.b-c d", "ABCD", MatchLevel::LookAlike},
      // Digits 3, 4 and 7 have no look-alike letter.
      {"Sam3", "Same", std::nullopt},
      // Case is folded for ASCII only.
      {"\xC3\x89lan", "\xC3\xA9lan", std::nullopt},
      {"", "", MatchLevel::Exact},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_match_level(c.read, c.roster), c.level) << c.read << " vs " << c.roster;
  }
}

TEST(NameSkeleton, FoldsCaseSeparatorsAndLookAlikes) {
  // Letters and digits that are easily confused fold to one representative, here l, and below o,
  // g, b, s and z. Separators vanish, so "O0o_- .x" shrinks to "ooox".
  EXPECT_EQ(name_skeleton("I|1iL"), "lllll");
  EXPECT_EQ(name_skeleton("O0o_- .x"), "ooox");
  EXPECT_EQ(name_skeleton("Q69q8B5S2Z"), "ggggbbsszz");
  EXPECT_EQ(name_skeleton("347"), "347");
  // Bytes outside ASCII pass through unchanged. The expected literal is split because an "a"
  // directly after \x89 would be read as another hex digit.
  EXPECT_EQ(name_skeleton("\xC3\x89-A"), "\xC3\x89" "a");
}

TEST(NameMatchLevel, OneEditIsCountedInCharactersNotBytes) {
  // A two-byte character in place of one letter is still one substitution.
  EXPECT_EQ(name_match_level("Jonath\xC3\xA9n", "Jonathan"), MatchLevel::OneEdit);
}

TEST(BestRosterMatch, PrefersTheLowestLevelThenTheEarliestPlayer) {
  const std::vector<RosterPlayer> roster{{1, "Builder_Man"}, {2, "BuilderMan"}, {3, "builderman"}};
  // Players 2 and 3 both match exactly once case is ignored, and the earlier of them wins. Player
  // 1 comes first in the list but is just a look-alike.
  auto match = best_roster_match(roster, 4, candidate("BuilderMan", 0.73f));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->level, MatchLevel::Exact);
  EXPECT_EQ(match->roster_id, 2u);
  // The index passed in comes back untouched, so a caller can tell which candidate the match
  // belongs to.
  EXPECT_EQ(match->candidate_index, 4u);
  EXPECT_EQ(match->candidate.username, "BuilderMan");
  // A match adds 2 to the candidate's score, so 0.73 becomes 2.73.
  EXPECT_FLOAT_EQ(match->candidate.score, 2.73f);

  // Both entries are look-alikes of the name, so list order decides.
  auto earliest = best_roster_match({{1, "Builder_Man"}, {2, "Bui1derMan"}}, 0, candidate("BuilderMan"));
  ASSERT_TRUE(earliest);
  EXPECT_EQ(earliest->level, MatchLevel::LookAlike);
  EXPECT_EQ(earliest->roster_id, 1u);

  EXPECT_FALSE(best_roster_match({{1, "Someone"}}, 0, candidate("BuilderMan")));
  EXPECT_FALSE(best_roster_match({}, 0, candidate("BuilderMan")));
}

TEST(MatchRoster, TakesTheRosterSpellingAndKeepsWhatWasRead) {
  auto read = candidate("B0BBY1", 0.73f);
  // A roster entry may lack an id. The match is still made and the missing id is passed on.
  auto result = match_roster({read}, {{std::nullopt, "Bobbyl"}});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].first, std::nullopt);
  const auto& matched = result[0].second;
  EXPECT_EQ(matched.username, "Bobbyl");
  // The bonus for a look-alike is the same 2 that an exact match gets.
  EXPECT_FLOAT_EQ(matched.score, 2.73f);
  EXPECT_EQ(matched.raw, read.raw);
  EXPECT_EQ(matched.bbox, read.bbox);
  EXPECT_EQ(matched.centre_distance, read.centre_distance);
  EXPECT_EQ(matched.from_mention, read.from_mention);
}

// Joins the roster spelling with the text that was read, so the expected strings show both which
// player was matched and which candidate it came from.
std::vector<std::string> names(const std::vector<RosterPair>& pairs) {
  std::vector<std::string> out;
  for (const auto& [id, c] : pairs) out.push_back(c.username + "#" + c.raw);
  return out;
}

TEST(MatchRoster, OrdersByLevelThenCandidateAndKeepsEachPlayerOnce) {
  // In the first case "Jonathon" is one edit away and "Jonathan" is exact, so the later candidate
  // supplies the single entry. In the second, "Gamma" is the last candidate but moves to the front
  // as the one exact match. In the third, both readings lead to player 1 at the same level, and
  // the earlier candidate is kept.
  const struct {
    const char* what;
    std::vector<ocr::Candidate> candidates;
    std::vector<RosterPlayer> roster;
    std::vector<std::string> expected;  // username#raw
  } cases[] = {
      {"the exact match of a later candidate wins and comes first",
       {candidate("Jonathon"), candidate("Nobody1"), candidate("Nobody2"), candidate("Jonathan")},
       {{1, "Jonathan"}},
       {"Jonathan#@Jonathan."}},
      {"level first, then the candidate's position",
       {candidate("Alpha_One"), candidate("Beta_Two"), candidate("Gamma")},
       {{1, "AlphaOne"}, {2, "BetaTwo"}, {3, "gamma"}},
       {"gamma#@Gamma.", "AlphaOne#@Alpha_One.", "BetaTwo#@Beta_Two."}},
      {"the same player through two spellings of its name",
       {candidate("Player_1"), candidate("playerl")},
       {{1, "Player1"}, {2, "PLAYER1"}},
       {"Player1#@Player_1."}},
      {"no candidates", {}, {{1, "Jonathan"}}, {}},
      {"no roster", {candidate("Jonathan")}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(match_roster(c.candidates, c.roster)), c.expected) << c.what;
}

TEST(MatchRoster, CarriesTheRosterIds) {
  auto result = match_roster({candidate("Alpha_One"), candidate("Gamma")}, {{7, "AlphaOne"}, {std::nullopt, "Gamma"}});
  ASSERT_EQ(result.size(), 2u);
  // "Gamma" is exact and "Alpha_One" a look-alike, so the results come out in the reverse of the
  // input order, each with its own roster id.
  EXPECT_EQ(result[0].first, std::nullopt);
  EXPECT_EQ(result[1].first, 7u);
}

TEST(UserFromRoster, UsesTheRosterNameForBothNames) {
  // A roster entry supplies just an id and a name, so the name serves twice and the remaining
  // fields stay unset or false.
  auto user = user_from_roster(501, "AnaPlays");
  EXPECT_EQ(user.id, 501u);
  EXPECT_EQ(user.name, "AnaPlays");
  EXPECT_EQ(user.display_name, "AnaPlays");
  EXPECT_FALSE(user.has_verified_badge);
  EXPECT_EQ(user.avatar_url, std::nullopt);
  EXPECT_EQ(user.created, std::nullopt);
  EXPECT_FALSE(user.is_banned);
}

}  // namespace
}  // namespace tolvo::detect
