/*
 * Checks the in-memory rules of the capture history: putting a reading into the list, merging it
 * with a stored entry of the same id, and cutting the list to a length. Each test builds its
 * entries with one helper, runs them through the free functions, and compares single fields or
 * whole entries. Times are plain numbers chosen by the tests, so the results do not depend on the
 * real clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/history/history_merge.hpp"

namespace tolvo::history {
namespace {

// A capture as the capture job hands it over: one capture, first and last seen now.
HistoryEntry reading(std::string username, bool verified, float score, std::uint64_t now) {
  HistoryEntry entry;
  // The id has to be worked out before the next line moves the name away, because a moved-from
  // string has unspecified content.
  entry.id = history_id(username);
  entry.username = std::move(username);
  entry.verified = verified;
  if (verified) {
    entry.display_name = "Display " + entry.username;
    entry.user_id = 42;
    entry.avatar_url = "https://example.test/" + entry.id + ".png";
    entry.has_verified_badge = true;
    entry.created = "2010-01-01T00:00:00Z";
  }
  entry.score = score;
  entry.captures = 1;
  entry.first_seen = now;
  entry.last_seen = now;
  return entry;
}

TEST(UpsertHistory, KeepsTheNewestHundredNewestFirst) {
  std::deque<HistoryEntry> entries;
  // 101 inserts go one past the cap of 100. Player0, the oldest, drops off the back, which leaves
  // player100 in front and player1 last.
  for (int i = 0; i < 101; ++i) upsert_history_entry(entries, reading("Player" + std::to_string(i), true, 0.5f, i));

  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front().id, "player100");
  EXPECT_EQ(entries.back().id, "player1");
}

TEST(UpsertHistory, AReadingInOtherCaseRefreshesTheSameEntryAndMovesItToTheFront) {
  std::deque<HistoryEntry> entries;
  upsert_history_entry(entries, reading("builderman", true, 0.9f, 100));
  upsert_history_entry(entries, reading("Other", true, 0.9f, 150));
  upsert_history_entry(entries, reading("BuilderMan", true, 0.7f, 200));

  ASSERT_EQ(entries.size(), 2u);
  const HistoryEntry& merged = entries.front();
  EXPECT_EQ(merged.id, "builderman");
  EXPECT_EQ(merged.username, "BuilderMan");
  EXPECT_EQ(merged.captures, 2u);
  EXPECT_EQ(merged.first_seen, 100u);
  EXPECT_EQ(merged.last_seen, 200u);
  // Comparing as float holds even if the field keeps more precision, since a float widened and
  // narrowed again is unchanged.
  EXPECT_EQ(static_cast<float>(merged.score), 0.7f);
  EXPECT_EQ(entries.back().id, "other");
}

TEST(UpsertHistory, OnlyTheFirstEntryWithTheIdIsMerged) {
  // The list is seeded with a duplicate id directly, because upserting the second "a" would merge
  // it. The front "a" then goes from 1 to 2 captures while the later one stays at 1.
  std::deque<HistoryEntry> entries{reading("a", false, 0.1f, 1), reading("b", false, 0.1f, 1),
                                   reading("a", false, 0.1f, 1)};
  upsert_history_entry(entries, reading("A", false, 0.2f, 5));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].captures, 2u);
  EXPECT_EQ(entries[1].id, "b");
  EXPECT_EQ(entries[2].captures, 1u);
}

TEST(MergeHistoryEntry, AnUnmatchedReadingKeepsTheVerifiedProfile) {
  HistoryEntry old = reading("Builderman", true, 2.5f, 100);
  HistoryEntry merged = merge_history_entry(old, reading("BUILDERMAN", false, 0.4f, 300));

  // Starting from a copy of the old entry makes the equality cover the kept fields too, including
  // the old spelling "Builderman". Only score, captures and last_seen may differ.
  HistoryEntry expected = old;
  expected.score = 0.4f;
  expected.captures = 2;
  expected.last_seen = 300;
  EXPECT_EQ(merged, expected);
}

TEST(MergeHistoryEntry, AVerifiedReadingReplacesTheWholeProfile) {
  HistoryEntry old = reading("builderman", true, 2.5f, 100);
  old.is_banned = true;
  HistoryEntry unverified = reading("builderman", false, 0.4f, 50);
  HistoryEntry newer = reading("Builderman", true, 2.6f, 300);
  newer.avatar_url.reset();  // an absent value in the new reading clears the old one
  newer.has_verified_badge = false;

  HistoryEntry after_unverified = merge_history_entry(unverified, newer);
  // Even an unverified old entry hands down its first_seen, so the result is 50 and not 300.
  EXPECT_EQ(after_unverified.first_seen, 50u);
  HistoryEntry merged = merge_history_entry(old, newer);

  // Everything comes from the new reading except the capture count (1 + 1) and the older
  // first_seen. The ban flag set on the old entry is therefore dropped.
  HistoryEntry expected = newer;
  expected.captures = 2;
  expected.first_seen = 100;
  EXPECT_EQ(merged, expected);
  EXPECT_FALSE(merged.is_banned);
  EXPECT_FALSE(merged.avatar_url.has_value());
}

TEST(MergeHistoryEntry, CapturesStopAtTheLargestCount) {
  HistoryEntry old = reading("a", false, 0.1f, 1);
  // One below the maximum, so the first merge reaches it exactly and the second would wrap to 0 if
  // the count did not stop there.
  old.captures = std::numeric_limits<std::uint32_t>::max() - 1;
  HistoryEntry once = merge_history_entry(old, reading("a", false, 0.1f, 2));
  HistoryEntry twice = merge_history_entry(once, reading("a", false, 0.1f, 3));
  EXPECT_EQ(once.captures, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(twice.captures, std::numeric_limits<std::uint32_t>::max());
}

TEST(MergeHistoryEntry, AReadingWithTheClockBefore1970SeesEverythingAtZero) {
  HistoryEntry old = reading("a", false, 0.1f, 1700000000);
  HistoryEntry merged = merge_history_entry(old, 
      reading("a", false, 0.1f, unix_seconds(std::chrono::system_clock::time_point{} - std::chrono::hours(1))));
  // An hour before the epoch must become 0 and not wrap to a huge unsigned number. first_seen
  // falls from 1700000000 to the smaller time, and last_seen follows the new reading even though
  // it is lower.
  EXPECT_EQ(merged.first_seen, 0u);
  EXPECT_EQ(merged.last_seen, 0u);
}

TEST(TruncateHistory, KeepsTheFirstEntries) {
  std::deque<HistoryEntry> entries{reading("a", false, 0, 1), reading("b", false, 0, 1), reading("c", false, 0, 1)};
  // A limit of 5 on 3 entries changes nothing; the shorter limits below remove entries from the
  // back.
  truncate_history(entries, 5);
  EXPECT_EQ(entries.size(), 3u);
  truncate_history(entries, 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.back().id, "b");
  truncate_history(entries, 0);
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace tolvo::history
