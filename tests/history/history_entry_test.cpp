/*
 * Checks how history entries become JSON and come back, and what load_history makes of a
 * history.json on disk. The file tests write text into a temporary home, load it, then look at the
 * result, the files left behind and the log. An empty history can mean two things there: a file
 * that was fine stays in place with nothing logged, while an unreadable one leaves a
 * history.json.corrupt and one log record. The remaining tests cover the making of ids and the
 * conversion of clock times to seconds.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/history/history_entry.hpp"
#include "src/history/history_store.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::history {
namespace {

// user_id and captures hold the largest unsigned values of 64 and 32 bits, so a detour through a
// double or a signed type would change them. The quotes in display_name have to be escaped when
// written.
HistoryEntry full_entry() {
  HistoryEntry entry;
  entry.id = "builderman";
  entry.username = "Builderman";
  entry.display_name = "Builder \"Man\"";
  entry.user_id = 18446744073709551615ull;
  entry.avatar_url = "https://example.test/a.png";
  entry.has_verified_badge = true;
  entry.is_banned = false;
  entry.created = "2006-02-27T21:06:40.3Z";
  entry.verified = true;
  entry.score = 2.1f;
  entry.captures = 4294967295u;
  entry.first_seen = 1;
  entry.last_seen = 1700000000;
  return entry;
}

TEST(HistoryEntryJson, WritesEveryKeyInOrderWithNullsForAbsentValues) {
  HistoryEntry bare;
  bare.id = "a";
  bare.username = "A";
  // 0.1f must come out as 0.1; widened to a double first, it would print as 0.10000000149011612.
  bare.score = 0.1f;
  EXPECT_EQ(serialize_history({full_entry(), bare}),
            R"([{"id":"builderman","username":"Builderman","displayName":"Builder \"Man\"",)"
            R"("userId":18446744073709551615,"avatarUrl":"https://example.test/a.png","hasVerifiedBadge":true,)"
            R"("isBanned":false,"created":"2006-02-27T21:06:40.3Z","verified":true,"score":2.1,)"
            R"("captures":4294967295,"firstSeen":1,"lastSeen":1700000000},)"
            R"({"id":"a","username":"A","displayName":null,"userId":null,"avatarUrl":null,"hasVerifiedBadge":false,)"
            R"("isBanned":false,"created":null,"verified":false,"score":0.1,"captures":1,"firstSeen":0,"lastSeen":0}])");
}

// A score that is not a finite number would be written as null; it is kept as 0 instead, and a null
// already in a file reads as 0, so history.json always reads back.
TEST(HistoryEntryJson, ScoresStayFinite) {
  for (float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    HistoryEntry entry = full_entry();
    // The value turns to 0 on assignment, before anything is written. A NaN that was kept would
    // also fail the comparison after reading, since it never equals itself.
    entry.score = odd;
    EXPECT_EQ(static_cast<float>(entry.score), 0.0f);
    std::string text = json::write(Archive{{entry}});
    EXPECT_NE(text.find(R"("score":0.0)"), std::string::npos) << text;
    auto back = json::read<Archive>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->entries[0], entry);
  }

  std::string stored = json::write(Archive{{full_entry()}});
  // 1e300 and -1e39 fit a double but lie beyond a float's range of about 3.4e38. They read as 0,
  // not as an infinity.
  for (const char* score : {"null", "1e300", "-1e39"}) {
    std::string text = stored;
    text.replace(text.find(R"("score":2.1)"), 11, std::string(R"("score":)") + score);
    auto back = json::read<Archive>(text);
    ASSERT_TRUE(back.ok()) << score << ": " << back.error();
    EXPECT_EQ(static_cast<float>(back->entries[0].score), 0.0f) << score;
  }
}

// In the array form position alone tells the values apart, in the order in which the keys are
// written: 7 in fourth place is the user id, and the closing 1, 2, 3, 4 are score, captures, first
// seen and last seen. In the object form the keys that may be null can also be left out, and
// unknown keys are ignored.
TEST(HistoryEntryJson, ReadsEntriesAsObjectsOrArraysOfTheThirteenValues) {
  auto from_array = json::read<Archive>(
      R"({"entries": [["x", "X", null, 7, null, false, true, null, false, 1, 2, 3, 4]], "other": 1})");
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  HistoryEntry expected;
  expected.id = "x";
  expected.username = "X";
  expected.user_id = 7;
  expected.is_banned = true;
  expected.score = 1.0f;
  expected.captures = 2;
  expected.first_seen = 3;
  expected.last_seen = 4;
  EXPECT_EQ(from_array->entries, std::vector<HistoryEntry>{expected});

  auto without_optionals = json::read<Archive>(
      R"({"entries": [{"id": "x", "username": "X", "userId": 7, "hasVerifiedBadge": false, "isBanned": true,)"
      R"( "verified": false, "score": 1, "captures": 2, "firstSeen": 3, "lastSeen": 4, "extra": []}]})");
  ASSERT_TRUE(without_optionals.ok()) << without_optionals.error();
  EXPECT_EQ(without_optionals->entries, std::vector<HistoryEntry>{expected});
}

TEST(HistoryFile, EmptyFormsGiveAnEmptyHistoryWithoutAWarning) {
  for (const char* text : {R"({"entries": []})", "{}", "[]", "[[]]"}) {
    testing::TempHome home;
    testing::LogWatch log;
    testing::write_file(home.data_dir() / "history.json", text);
    EXPECT_TRUE(load_history(home.app_paths()).empty()) << text;
    EXPECT_TRUE(log.records().empty()) << text;
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "history.json")) << text;
  }
}

TEST(HistoryFile, OneBadEntryMakesTheWholeFileUnreadable) {
  const std::string good = json::write(full_entry());
  // Puts an untouched entry before the altered one, so an empty result shows that one bad entry
  // costs the good one too. The text to replace must occur in the entry: otherwise find returns
  // npos and replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string entry = good;
    entry.replace(entry.find(from), from.size(), to);
    return R"({"entries": [)" + good + "," + entry + "]}";
  };
  // 4294967296 and 18446744073709551616 are each one past the largest value of their field. Values
  // of another type are not converted, so "2.1" in quotes, 1 for true and 1.5 for whole seconds
  // are refused. A score may be null but not missing, and a repeated key is an error in an entry
  // as well as at the top level.
  const std::string cases[] = {
      with(R"("score":2.1,)", ""),
      with(R"("username":"Builderman",)", ""),
      with(R"("captures":4294967295)", R"("captures":4294967296)"),
      with(R"("captures":4294967295)", R"("captures":-1)"),
      with(R"("firstSeen":1)", R"("firstSeen":1.5)"),
      with(R"("userId":18446744073709551615)", R"("userId":18446744073709551616)"),
      with(R"("score":2.1)", R"("score":"2.1")"),
      with(R"("verified":true)", R"("verified":1)"),
      with(R"("id":"builderman",)", R"("id":"builderman","id":"again",)"),
      R"({"entries": [], "entries": []})",
      R"({"entries": {}})",
  };
  for (const auto& text : cases) {
    testing::TempHome home;
    testing::LogWatch log;
    testing::write_file(home.data_dir() / "history.json", text);
    EXPECT_TRUE(load_history(home.app_paths()).empty()) << text;
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "history.json.corrupt")) << text;
    ASSERT_EQ(log.records().size(), 1u) << text;
    EXPECT_EQ(log.records()[0].message.find("history.json is unreadable ("), 0u);
  }
}

TEST(HistoryFile, LoadingKeepsTheNewestHundred) {
  testing::TempHome home;
  Archive archive;
  // The entries differ only in their id, so position in the file decides: p0 to p99 stay and p100
  // to p129 are dropped.
  for (int i = 0; i < 130; ++i) {
    HistoryEntry entry = full_entry();
    entry.id = "p" + std::to_string(i);
    archive.entries.push_back(entry);
  }
  testing::write_file(home.data_dir() / "history.json", json::write(archive, json::Style::pretty));

  auto loaded = load_history(home.app_paths());

  ASSERT_EQ(loaded.size(), 100u);
  EXPECT_EQ(loaded.front().id, "p0");
  EXPECT_EQ(loaded.back().id, "p99");
}

TEST(HistoryIds, OnlyAsciiCapitalsAreLowered) {
  EXPECT_EQ(history_id("Builder_Man9"), "builder_man9");
  // In UTF-8 the Ä is two bytes, neither of them between A and Z, so it passes through unchanged.
  EXPECT_EQ(history_id("ÄBC"), "Äbc");
}

TEST(UnixSeconds, AClockBefore1970GivesZero) {
  using namespace std::chrono;
  // A day before the epoch is -86400 seconds, which would wrap to a huge number if it were cast to
  // an unsigned type. In the next check the 999 milliseconds are cut off, not rounded up.
  EXPECT_EQ(unix_seconds(system_clock::time_point{} - hours(24)), 0u);
  EXPECT_EQ(unix_seconds(system_clock::time_point{} + seconds(1700000000) + milliseconds(999)), 1700000000u);
}

}  // namespace
}  // namespace tolvo::history
