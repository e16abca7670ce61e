/*
 * Pins how text readings become ranked username candidates. The first tests cover the text rules
 * alone: cleaning, validity and underscore lookalikes. The CollectCandidates tests then feed whole
 * readings with their boxes, a pointer position and the image size through collect_candidates,
 * which applies those rules, joins neighbours, merges duplicates and sorts by score. The last two
 * pin the score values and the conversion from screen position to image pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/ocr/username.hpp"

namespace tolvo::ocr {
namespace {

using paddle::Reading;
using paddle::TextBox;

TEST(CleanReading, StripsSpacePunctuationAndMentions) {
  struct Case {
    const char* text;
    CleanedReading expected;
  };
  // Brackets and stops go from both ends, and a mention counts only when the "@" leads what is
  // left: "(@Name_1)." gives Name_1 with the flag set, while the inner "@" of "ab@c" stays in the
  // text.
  const Case cases[] = {
      {"  (@Name_1).  ", {"Name_1", true}},
      {"@@abc", {"abc", true}},
      {"...", {"", false}},
      {"((x", {"x", false}},
      {"[abc]|", {"abc", false}},
      {"\u00a0abc\u3000", {"abc", false}},  // Unicode white space, not just ASCII
      {"ab@c", {"ab@c", false}},
      {"(x)@", {"x)@", false}},  // "@" is not trailing punctuation, so ")" stays before it
  };
  for (const Case& c : cases) EXPECT_EQ(clean_reading(c.text), c.expected) << c.text;
}

TEST(UsernameRule, ValidAndKeptTexts) {
  struct Case {
    const char* text;
    bool valid;
    bool kept;
  };
  // Valid means 3 to 20 ASCII letters, digits or underscores, with at most one underscore and none
  // at either end. Keeping is stricter: "123" is valid but dropped, as it has digits alone.
  const Case cases[] = {
      {"ab", false, false},        {"abcdefghijklmnopqrstu", false, false},  // 21 characters
      {"abcdefghijklmnopqrst", true, true},                                 // 20 characters
      {"_abc", false, false},      {"abc_", false, false},
      {"a_b_c", false, false},     {"ab-c", false, false},
      {"a_bc", true, true},        {"123", true, false},
      {"abc\xc3\xa9", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_username(c.text), c.valid) << c.text;
    EXPECT_EQ(keep_if_valid_username(c.text), c.kept) << c.text;
  }
}

TEST(UnderscoreLookalikes, SetPositionsAndReplacement) {
  for (char32_t c : {U' ', U'-', U'.', U',', U'~', U'\u2013', U'\u2014'}) EXPECT_TRUE(is_underscore_lookalike(c));
  for (char32_t c : {U'_', U'a', U'|', U'\u2012'}) EXPECT_FALSE(is_underscore_lookalike(c));
  // The range is half open: in "-a-b-" the dashes sit at 0, 2 and 4, and [1, 4) takes in just the
  // one at 2.
  EXPECT_EQ(underscore_lookalike_positions(U"-a-b-", 1, 4), (std::vector<std::size_t>{2}));
  EXPECT_EQ(with_underscore_at(U"ab\u2013cd", 2), U"ab_cd");
}

Reading reading(std::string text, std::uint32_t x, std::uint32_t y, std::uint32_t w = 30, std::uint32_t h = 12) {
  return {std::move(text), TextBox{x, y, w, h}};
}

// Sorted by name, so that comparisons check which names came out and not how they rank.
std::vector<std::string> usernames(const std::vector<Candidate>& candidates) {
  std::vector<std::string> names;
  for (const Candidate& c : candidates) names.push_back(c.username);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CollectCandidates, UnderscoreVariantOnlyForOneInteriorLookalikeBetweenLettersOrDigits) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  // A lookalike is replaced only when both its neighbours are letters or digits. In "ab--cd" each
  // dash touches the other, and in "ab-_cd" the dash touches an underscore, so neither text yields
  // a name.
  const Case cases[] = {
      {"ab-cd", {"ab_cd"}},  {"ab\u2014cd", {"ab_cd"}}, {"-abcd", {}},        {"abcd-", {}},
      {"ab--cd", {}},        {"ab- cd", {}},            {"ab-_cd", {}},       {"a.b", {"a_b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(usernames(collect_candidates({reading(c.text, 0, 0)}, 0, 0, 300, 100)), c.expected) << c.text;
}

TEST(CollectCandidates, JoinsNeighboursOnOneLine) {
  // The boxes span x 10 to 40 and 44 to 74, a gap of 4 pixels, with tops one pixel apart. The pair
  // is offered both with and without an underscore, beside the two single names.
  const auto candidates = collect_candidates({reading("abc", 10, 20), reading("def", 44, 21)}, 42, 26, 300, 100);
  EXPECT_EQ(usernames(candidates), (std::vector<std::string>{"abc", "abc_def", "abcdef", "def"}));
  for (const Candidate& c : candidates) {
    // Six characters or more picks out the joined names. Their box is the union of both: x from 10
    // to 74 is 64 wide, y from 20 to 33 is 13 high.
    if (c.username.size() < 6) continue;
    EXPECT_EQ(c.raw, "abc def");
    EXPECT_EQ(c.bbox, (ScreenRect{10, 20, 64, 13}));
  }
}

TEST(CollectCandidates, DoesNotJoinAcrossAWideGapOrAnotherLine) {
  // Here the gap is 60 - 40 = 20 pixels, too wide for boxes 12 high. The second call keeps the gap
  // at 4 but lowers the right-hand box by 7 pixels, which counts as another line.
  EXPECT_EQ(usernames(collect_candidates({reading("abc", 10, 20), reading("def", 60, 21)}, 0, 0, 300, 100)),
            (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(usernames(collect_candidates({reading("abc", 10, 20), reading("def", 44, 27)}, 0, 0, 300, 100)),
            (std::vector<std::string>{"abc", "def"}));
}

// The reading order goes by top edge first, so the right-hand word can come first; the name still reads
// left to right.
TEST(CollectCandidates, JoinsInLeftToRightOrderWhateverTheReadingOrder) {
  const auto candidates = collect_candidates({reading("abc", 10, 21), reading("def", 44, 20)}, 0, 0, 300, 100);
  EXPECT_EQ(usernames(candidates), (std::vector<std::string>{"abc", "abc_def", "abcdef", "def"}));
  for (const Candidate& c : candidates) {
    if (c.username == "abcdef") {
      EXPECT_EQ(c.raw, "abc def");
    }
  }
}

TEST(CollectCandidates, AJoinedNameCarriesTheLeftReadingsMention) {
  const auto mention_of_joined = [](const char* left, const char* right) {
    // The right-hand reading sits one pixel higher, so it comes first in reading order.
    for (const Candidate& c : collect_candidates({reading(left, 10, 21), reading(right, 44, 20)}, 0, 0, 300, 100)) {
      if (c.username == "abc_def") return c.from_mention;
    }
    ADD_FAILURE() << "not joined";
    return false;
  };
  // The mark has to stand before the whole name, so an "@" on the right-hand part is not carried
  // over.
  EXPECT_TRUE(mention_of_joined("@abc", "def"));
  EXPECT_FALSE(mention_of_joined("abc", "@def"));
}

TEST(CollectCandidates, MergesOneNameIgnoringCase) {
  // Mention wins over nearness; the winner keeps its own letter case.
  auto merged = collect_candidates({reading("Alpha1", 200, 60), reading("@alpha1", 250, 80)}, 200, 60, 300, 100);
  // The pointer is at (200, 60), so the mention, centred at (265, 86), is the farther of the two
  // and still wins over the one centred at (215, 66).
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].username, "alpha1");
  EXPECT_TRUE(merged[0].from_mention);
  // Without mentions the nearer box wins.
  merged = collect_candidates({reading("Alpha1", 250, 80), reading("alpha1", 10, 10)}, 20, 15, 300, 100);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].username, "alpha1");
  // At equal distance the first stays.
  merged = collect_candidates({reading("Alpha1", 10, 10), reading("alpha1", 10, 10)}, 0, 0, 300, 100);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].username, "Alpha1");
}

TEST(CollectCandidates, DistanceIsFromTheBoxCentreOverTheDiagonal) {
  // The box centre is (30, 40), 50 pixels from the pointer at the origin, and the image diagonal
  // is 500, so the distance is 0.1.
  const auto candidates = collect_candidates({reading("abcde", 0, 0, 60, 80)}, 0, 0, 300, 400);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_FLOAT_EQ(candidates[0].centre_distance, 50.0f / 500.0f);
}

TEST(CollectCandidates, NothingUsableGivesAnEmptyList) {
  EXPECT_TRUE(collect_candidates({}, 0, 0, 300, 100).empty());
  // "12345" is all digits and "x" is too short; they are also too far apart to be joined into
  // something usable.
  EXPECT_TRUE(collect_candidates({reading("12345", 0, 0), reading("x", 200, 50)}, 0, 0, 300, 100).empty());
}

TEST(CollectCandidates, SortsBestFirst) {
  // The far name is read first, so keeping the input order would fail here. The near box is
  // centred on the pointer at (25, 16).
  const auto candidates =
      collect_candidates({reading("farname1", 250, 80), reading("nearname", 10, 10)}, 25, 16, 300, 100);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].username, "nearname");
  EXPECT_GT(candidates[0].score, candidates[1].score);
}

TEST(ScoreCandidate, PinnedValues) {
  struct Case {
    const char* username;
    float distance;
    bool mention;
    float expected;
  };
  // The two names of eleven characters differ in the last one alone: a digit in place of a letter
  // raises the score from 0.796 to 0.82.
  const Case cases[] = {
      {"abc", 0.0f, false, 0.732f},          {"abcdefghijk", 0.0f, false, 0.796f},
      {"abcdefghij1", 0.0f, false, 0.82f},   {"player_01", 0.1f, true, 0.8784f},
      {"abcde", 0.5f, false, 0.22f},         {"abcde", 0.7f, false, 0.088f},
  };
  for (const Case& c : cases) {
    // The score starts at zero and score_candidate fills it in place from the other fields.
    Candidate candidate{c.username, c.username, {}, c.distance, 0.0f, c.mention};
    score_candidate(candidate);
    EXPECT_NEAR(candidate.score, c.expected, 1e-5f) << c.username << " at " << c.distance;
  }
}

TEST(PointerInImagePixels, RelativeToTheRegionClampedAndScaled) {
  // The region starts left of the screen origin, so x is taken relative to -1920: -1770 is 150
  // points in, and 150 * 600 / 300 gives pixel 300.
  const ScreenRect region{-1920, 100, 300, 100};
  // A display with two pixels per point: the capture is 600 by 200 pixels.
  EXPECT_EQ(pointer_in_image_pixels(-1770, 150, region, 600, 200), (PixelPosition{300, 100}));
  // Both coordinates lie outside the region and are clamped to its edges. The far edge maps to the
  // full image height, 200, which is one past the last row.
  EXPECT_EQ(pointer_in_image_pixels(-2000, 500, region, 600, 200), (PixelPosition{0, 200}));
  EXPECT_EQ(pointer_in_image_pixels(-1820, 150, region, 300, 100), (PixelPosition{100, 50}));
  EXPECT_EQ(pointer_in_image_pixels(-1820, 150, region, 450, 150), (PixelPosition{150, 75}));
  // An empty region must give the origin and not divide by its zero width.
  EXPECT_EQ(pointer_in_image_pixels(5, 5, ScreenRect{0, 0, 0, 0}, 0, 0), (PixelPosition{0, 0}));
}

}  // namespace
}  // namespace tolvo::ocr
