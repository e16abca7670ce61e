// The watcher thread's timings against the fake, on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

#include "src/players/player_watcher.hpp"
#include "tests/players/manual_watch_clock.hpp"
#include "tests/players/players_fixture.hpp"

namespace tolvo::players {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;

// The watcher is a real thread making real requests; only its waiting follows the manual clock.
// clock.waits(n) returns once the nth wait has begun, which means the fetches before it are
// finished, so tests call it before they check counts or state.
class RosterWatcherTest : public PlayersFakeTest {
 protected:
  void SetUp() override {
    PlayersFakeTest::SetUp();
    if (IsSkipped()) return;
    // The receiver moves into the watcher, which also reads `capture_on` from its own thread;
    // hence the atomic.
    auto started = start_player_watcher(*players, std::move(*wake_receiver), [this] { return capture_on.load(); }, clock);
    ASSERT_TRUE(started.ok());
    watcher = std::move(*started);
  }
  void TearDown() override {
    // Closing the channel ends the watcher's wait. It must come before join(), which would
    // otherwise block for good. `players` is null when the test was skipped.
    if (players) players->close_wake_channel();
    if (watcher.joinable()) watcher.join();
  }

  std::size_t account_requests() { return requests(account_path); }
  std::size_t roster_requests() { return requests(roster_path); }

  ManualWatchClock clock;
  std::atomic<bool> capture_on{true};
  std::thread watcher;
};

TEST_F(RosterWatcherTest, RunsOnItsOwnNamedThreadAndOnlyWaitsWhileNothingIsWatched) {
  char name[32] = {};
  ASSERT_EQ(pthread_getname_np(watcher.native_handle(), name, sizeof name), 0);
  EXPECT_STREQ(name, "tolvo-players");
  // Even with no target the watcher sleeps in 5 s steps, and it makes no request when a step runs
  // out.
  EXPECT_EQ(clock.waits(1), Waits{5s});
  clock.advance(5s);
  EXPECT_EQ(clock.waits(2), (Waits{5s, 5s}));
  EXPECT_EQ(fake().requests().size(), 0u);
}

TEST_F(RosterWatcherTest, AWakeFetchesAtOnceThenPollsTheRosterEveryFiveSecondsAndTheAccountEveryMinute) {
  clock.waits(1);
  watch("100");
  EXPECT_EQ(clock.waits(2).back(), 5s);
  EXPECT_EQ(account_requests(), 1u);
  EXPECT_EQ(roster_requests(), 1u);
  EXPECT_EQ(players->linked_roblox_id(), 501u);
  EXPECT_EQ(players->roster().size(), 2u);

  for (int pass = 1; pass <= 12; ++pass) {
    clock.advance(5s);
    // Wait 1 was the idle one and wait 2 followed the wake, so pass 1 begins wait 3 and pass 12
    // begins wait 14. Waiting for each before the next advance stops two steps from merging into
    // one pass.
    EXPECT_EQ(clock.waits(2 + pass).back(), 5s);
  }
  EXPECT_EQ(roster_requests(), 13u);
  // 11 passes come before the minute is full; the 12th, 60 s after the first refresh, refreshes again.
  EXPECT_EQ(account_requests(), 2u);
}

TEST_F(RosterWatcherTest, AFailedFetchWaitsThirtySecondsAndA401FiveAfterEmptying) {
  clock.waits(1);
  fail(R"({"host": "api", "path": "/v1/servers/100/erlc/players", "times": 1, "action": {"kind": "error", "status": 500, "code": "X"}})");
  watch("100");
  EXPECT_EQ(clock.waits(2).back(), 30s);
  EXPECT_EQ(roster_requests(), 1u);

  // 29 s and 999 ms stop one millisecond short of the 30 s deadline; the last 1 ms reaches it.
  clock.advance(29s);
  clock.advance(999ms);
  EXPECT_EQ(roster_requests(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(clock.waits(3).back(), 5s);
  EXPECT_EQ(players->roster().size(), 2u);

  fail(R"({"host": "api", "path": "/v1/servers/100/erlc/players", "times": 1, "action": {"kind": "error", "status": 401, "code": "UNAUTHORIZED"}})");
  clock.advance(5s);
  // A 401 is a definite answer, so the usual 5 s applies and not the 30 s of a failed fetch.
  EXPECT_EQ(clock.waits(4).back(), 5s);
  EXPECT_TRUE(players->roster().empty());
}

TEST_F(RosterWatcherTest, ABusyServiceKeepsTheRosterAndLinkAndWaitsThirtySeconds) {
  clock.waits(1);
  watch("100");
  clock.waits(2);
  ASSERT_EQ(players->roster().size(), 2u);
  ASSERT_EQ(players->linked_roblox_id(), 501u);

  std::size_t waits = 2;
  for (int status : {408, 429}) {
    SCOPED_TRACE(status);
    // Both requests of the pass must fail, so each path gets its own rule that applies once, and
    // the next status starts with none left over.
    for (const char* path : {"/v1/me/account", "/v1/servers/100/erlc/players"}) {
      fail(std::string(R"({"host": "api", "path": ")") + path + R"(", "times": 1, "action": {"kind": "error", "status": )" +
           std::to_string(status) + R"(, "code": "BUSY"}})");
    }
    watch("100");  // fetches the account and the roster at once
    EXPECT_EQ(clock.waits(++waits).back(), 30s);
    EXPECT_EQ(players->roster().size(), 2u);
    EXPECT_EQ(players->linked_roblox_id(), 501u);
  }
}

TEST_F(RosterWatcherTest, TheSameTargetAgainKeepsTheStateButRefreshesTheAccountAtOnce) {
  clock.waits(1);
  watch("100");
  clock.waits(2);
  watch("100");
  clock.waits(3);
  // The clock has not moved, so the second account request comes from the wake and not from the
  // minute running out.
  EXPECT_EQ(account_requests(), 2u);
  EXPECT_EQ(roster_requests(), 2u);
  EXPECT_EQ(players->linked_roblox_id(), 501u);
}

TEST_F(RosterWatcherTest, WithCapturesOffNothingIsFetchedAndTheStateStays) {
  clock.waits(1);
  watch("100");
  clock.waits(2);
  capture_on = false;
  // The fake now has no link and no players, so any fetch would show up as lost state as well as
  // in the request counts.
  fake().put_state(world("null", "[]"));
  clock.advance(5s);
  EXPECT_EQ(clock.waits(3).back(), 5s);
  EXPECT_EQ(account_requests(), 1u);
  EXPECT_EQ(roster_requests(), 1u);
  EXPECT_EQ(players->linked_roblox_id(), 501u);
  EXPECT_EQ(players->roster().size(), 2u);
}

TEST_F(RosterWatcherTest, EndsWhenTheWakeChannelCloses) {
  clock.waits(1);
  players->close_wake_channel();
  // Returns only if the watcher leaves its loop when its wait reports Closed. The thread is no
  // longer joinable afterwards, so TearDown() does not join it again.
  watcher.join();
  SUCCEED();
}

}  // namespace
}  // namespace tolvo::players
