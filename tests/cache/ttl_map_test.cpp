/*
 * Checks a map of limited size whose entries expire, on a clock the tests move by hand. An entry
 * counts as absent from the moment its lifetime has run out, and reading it then removes it.
 * Inserting into a full map first drops the expired entries or, when there are none, the one that
 * expires soonest.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "src/cache/ttl_map.hpp"

namespace tolvo::cache {
namespace {

using namespace std::chrono_literals;

// The function from source() points back at this object, so it must outlive the map and stay in
// place; each test declares it before the map.
struct ManualTime {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  SteadyNow source() {
    return [this] { return now; };
  }
};

TEST(TtlMap, AnEntryLivesUntilJustBeforeItsExpiry) {
  ManualTime time;
  TtlMap<std::string, std::optional<int>> map(4, time.source());
  map.insert("a", 1, 300s);
  map.insert("none", std::nullopt, 300s);
  time.now += 299s;
  // The outer optional says whether the key was found and the inner one is the stored value.
  EXPECT_EQ(map.get("a"), std::optional<std::optional<int>>(1));
  EXPECT_EQ(map.get("none"), std::make_optional(std::optional<int>{})) << "a cached none is a hit";
  EXPECT_EQ(map.get("other"), std::nullopt);
  time.now += 1s;
  EXPECT_EQ(map.get("a"), std::nullopt) << "expiry equal to now is absent";
  EXPECT_EQ(map.size(), 1u) << "the expired entry that was read is removed";
}

TEST(TtlMap, AFullMapOfLiveEntriesLosesTheOneThatExpiresFirst) {
  ManualTime time;
  TtlMap<int, int> map(3, time.source());
  map.insert(1, 10, 500s);
  map.insert(2, 20, 100s);
  map.insert(3, 30, 900s);
  map.insert(4, 40, 50s);
  EXPECT_EQ(map.size(), 3u);
  // Key 2 goes although key 4 has less time left, because room is made before the new entry is
  // stored.
  EXPECT_EQ(map.get(2), std::nullopt);
  EXPECT_EQ(map.get(1), 10);
  EXPECT_EQ(map.get(3), 30);
  EXPECT_EQ(map.get(4), 40);
}

TEST(TtlMap, AFullMapWithExpiredEntriesLosesThoseAndNoLiveOne) {
  ManualTime time;
  TtlMap<int, int> map(4, time.source());
  map.insert(1, 10, 10s);
  map.insert(2, 20, 1000s);
  map.insert(3, 30, 20s);
  map.insert(4, 40, 2000s);
  // Key 3 expires at exactly this moment, so keys 1 and 3 both go and 2, 4 and 5 remain.
  time.now += 20s;
  map.insert(5, 50, 5s);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.get(2), 20);
  EXPECT_EQ(map.get(4), 40);
  EXPECT_EQ(map.get(5), 50);
}

TEST(TtlMap, ReplacingAKeyInAFullMapStillEvictsFirstEvenThatKey) {
  ManualTime time;
  TtlMap<int, int> map(2, time.source());
  map.insert(1, 10, 100s);
  map.insert(2, 20, 200s);
  map.insert(2, 21, 300s);
  EXPECT_EQ(map.get(1), std::nullopt) << "the earliest entry went to make room";
  EXPECT_EQ(map.get(2), 21);

  map.insert(3, 30, 400s);
  map.insert(2, 22, 500s);  // key 2 expires first now, so it is the one evicted, then stored again
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.get(2), 22);
  EXPECT_EQ(map.get(3), 30);
}

TEST(TtlMap, BelowCapacityNothingIsPurged) {
  ManualTime time;
  TtlMap<int, int> map(3, time.source());
  map.insert(1, 10, 1s);
  time.now += 5s;
  map.insert(2, 20, 1s);
  EXPECT_EQ(map.size(), 2u);
}

}  // namespace
}  // namespace tolvo::cache
