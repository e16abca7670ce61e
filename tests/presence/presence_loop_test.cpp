/*
 * Drives the presence thread end to end against a fake Discord in a temporary directory, checking
 * the frames sent, the status published and the waits between attempts. Commands go through
 * set_presence, refresh_presence and clear_presence into a channel; the loop thread takes them
 * out, talks to the fake and writes a status cell that the tests poll with eventually. Each test
 * picks its own timings: a one-hour interval keeps a timer out of the test, and a short one makes
 * it fire. Where nothing more should be sent, the test sleeps briefly and counts again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "src/presence/presence.hpp"
#include "src/presence/presence_loop.hpp"
#include "tests/core/test_support.hpp"
#include "tests/presence/fake_discord.hpp"

namespace tolvo::presence {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::nullopt;
using testing::eventually;
using testing::FakeDiscord;
using testing::FakePeer;
using testing::RecordedFrame;
using testing::ShortTempDir;

const PresenceUpdate on_duty{"Server with Tolvo", "On Duty", nullopt, nullopt};
const PresenceUpdate dashboard{"Tolvo Dunmo", "Scrolling the Dashboard", nullopt, nullopt};

// The presence thread on its own std::thread, fed through the real command functions and joined at the end.
class PresenceHarness {
 public:
  // Only builds the channel and the thread's arguments, so a test can queue commands before
  // start() and have the loop find them all waiting. The receiver goes into args_ and the sole
  // sender into presence_, which is why resetting presence_ closes the channel.
  PresenceHarness(const ShortTempDir& dir, PresenceTiming timing, std::chrono::milliseconds reply_timeout = 2s,
                  std::uint64_t start = 0) {
    auto [sender, receiver] = channel::make_channel<PresenceCommand>();
    presence_.emplace(status_, std::move(sender));
    args_.emplace(PresenceThreadArgs{std::move(receiver), status_, start, {timing, {dir.env(), reply_timeout}}});
  }
  ~PresenceHarness() { finish(); }

  // Call this once per harness: the arguments are moved out, and assigning over a thread that is
  // still joinable would end the process.
  void start() { thread_ = std::thread(presence_loop, std::move(*args_)); }
  // Drops the sending end; the thread clears, closes and ends.
  void finish() {
    // The sender must go before the join, because the loop ends only when its channel closes; the
    // other order would wait forever. A second run, as when the destructor follows an explicit
    // finish(), finds an empty optional and no joinable thread and does nothing.
    presence_.reset();
    if (thread_.joinable()) thread_.join();
  }

  // Not usable after finish(), which empties the optional. status() still works then, since the
  // harness keeps its own hold on the cell.
  Presence& presence() { return *presence_; }
  PresenceStatus status() const { return status_->read(); }
  // Compares kind and detail together, so leaving out the detail demands a status that carries
  // none.
  bool reaches(PresenceStatusKind kind, std::optional<std::string> detail = nullopt) const {
    PresenceStatus wanted{kind, std::move(detail)};
    return eventually([&] { return status() == wanted; });
  }

 private:
  std::shared_ptr<PresenceStatusCell> status_ = std::make_shared<PresenceStatusCell>();
  std::optional<Presence> presence_;
  std::optional<PresenceThreadArgs> args_;
  std::thread thread_;
};

// The fields are, in order, the gap between re-sends while shown, the wait after a failed attempt,
// and the least time between two accepted refreshes.
PresenceTiming timing(std::chrono::milliseconds resend, std::chrono::milliseconds retry,
                      std::chrono::milliseconds refresh = 5s) {
  return {resend, retry, refresh};
}

// The message has to match in full, so a record with extra text is not counted.
std::size_t count_logs(const tolvo::testing::LogWatch& watch, std::string_view level, std::string_view message) {
  std::size_t count = 0;
  for (const auto& record : watch.records()) {
    if (record.target == presence_log_target && record.level == level && record.message == message) ++count;
  }
  return count;
}

// The details text is what tells on_duty and dashboard apart in a recorded request.
std::string details_of(const RecordedFrame& request) {
  return request.json()["args"]["activity"]["details"].get<std::string>();
}

// A missing detail is written as null and its key is kept. The first case also pins the default
// status to off.
TEST(PresenceStatusJson, IsWrittenWithStatusThenDetail) {
  EXPECT_EQ(json::write(PresenceStatus{}), R"({"status":"off","detail":null})");
  EXPECT_EQ(json::write(PresenceStatus{PresenceStatusKind::unavailable, "Discord isn't open"}),
            R"({"status":"unavailable","detail":"Discord isn't open"})");
  EXPECT_EQ(json::write(PresenceStatus{PresenceStatusKind::connecting, nullopt}),
            R"({"status":"connecting","detail":null})");
  EXPECT_EQ(json::write(PresenceStatus{PresenceStatusKind::showing, nullopt}), R"({"status":"showing","detail":null})");
}

TEST(PresenceLoop, ShowsTheActivityAndSendsItAgainWhileShown) {
  tolvo::testing::LogWatch logs;
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  PresenceHarness harness(dir, timing(100ms, 1h), 2s, 1234);
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  // Re-sends go on while the test looks, so there may be more than three requests; only the first
  // three are checked. With a 100ms interval they take about 200ms after the first.
  ASSERT_TRUE(eventually([&] { return discord.requests().size() >= 3; }));
  EXPECT_EQ(harness.status(), (PresenceStatus{PresenceStatusKind::showing, nullopt}));
  auto requests = discord.requests();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].nonce(), "tolvo-" + std::to_string(i + 1));
    EXPECT_EQ(requests[i].connection, 1) << "re-sends use the open connection";
  }
  EXPECT_EQ(requests[0].json()["args"]["activity"]["timestamps"]["start"], 1234);
  // One log line for at least three sends: showing is logged when the status is entered, not on
  // each re-send.
  EXPECT_EQ(count_logs(logs, "INFO", "rich presence showing"), 1u);
}

TEST(PresenceLoop, WithoutDiscordItReportsAndRetriesOnItsInterval) {
  tolvo::testing::LogWatch logs;
  ShortTempDir dir;
  // No FakeDiscord is created, so there is nothing to connect to in the directory and each attempt
  // fails at once.
  PresenceHarness harness(dir, timing(1h, 100ms));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::unavailable, "Discord isn't open"));
  // Each attempt passes through connecting again, so each failure is logged again.
  ASSERT_TRUE(eventually(
      [&] { return count_logs(logs, "WARN", "rich presence unavailable: Discord isn't open") >= 3; }));
}

TEST(PresenceLoop, ClearTakesTheActivityAwayAndTurnsTheStatusOff) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  // With both intervals at an hour, each frame the fake records is caused by a command.
  PresenceHarness harness(dir, timing(1h, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  // Details that clean to one letter mean Clear.
  set_presence(harness.presence(), {"Name", " x ", nullopt, nullopt});
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::off));
  // The four frames are the handshake, the activity, the clear and the close.
  ASSERT_TRUE(discord.wait_for_frames(4));
  auto frames = discord.frames();
  EXPECT_EQ(frames[2].nonce(), "tolvo-clear");
  EXPECT_FALSE(frames[2].json()["args"].contains("activity"));
  // Opcode 2 is the close message of Discord's local protocol.
  EXPECT_EQ(frames[3].opcode, 2u);

  // A clear without a connection sends nothing; the next activity connects afresh.
  clear_presence(harness.presence());
  set_presence(harness.presence(), dashboard);
  // Three requests: on_duty, the earlier clear and dashboard. The handshake and close frames are
  // not counted as requests.
  ASSERT_TRUE(eventually([&] { return discord.requests().size() == 3; }));
  EXPECT_EQ(discord.requests()[2].connection, 2);
  EXPECT_EQ(details_of(discord.requests()[2]), "Scrolling the Dashboard");
  // Four frames from the first connection plus a handshake and an activity on the second make six;
  // a seventh would mean that the clear without a connection was sent.
  EXPECT_EQ(discord.frames().size(), 6u);
}

TEST(PresenceLoop, ABurstOfMessagesLeadsToOnePushOfTheLatestActivity) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  PresenceHarness harness(dir, timing(1h, 1h));
  // All five commands are queued before the thread exists, so they are certain to be handled as
  // one burst.
  set_presence(harness.presence(), on_duty);
  refresh_presence(harness.presence());
  clear_presence(harness.presence());
  set_presence(harness.presence(), {nullopt, "first", nullopt, nullopt});
  set_presence(harness.presence(), dashboard);
  harness.start();
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  // Leaves time for a wrong second push to arrive before the requests are counted.
  std::this_thread::sleep_for(150ms);
  auto requests = discord.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(details_of(requests[0]), "Scrolling the Dashboard");
}

TEST(PresenceLoop, AnUnchangedActivityIsNotSentAgain) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  PresenceHarness harness(dir, timing(1h, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  // Equal once cleaned.
  set_presence(harness.presence(), {" Server with Tolvo ", "On Duty  ", nullopt, "bad-code"});
  // Trimming removes the outer spaces and the hyphen rules out the join code, so the update above
  // becomes on_duty again. The pause lets the thread take it alone; queued together with dashboard
  // it could be merged away and prove nothing.
  std::this_thread::sleep_for(150ms);
  set_presence(harness.presence(), dashboard);
  ASSERT_TRUE(eventually([&] { return discord.requests().size() >= 2; }));
  std::this_thread::sleep_for(50ms);
  auto requests = discord.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(details_of(requests[1]), "Scrolling the Dashboard");
  // The nonce follows directly on the first, so the unchanged update used up no number.
  EXPECT_EQ(requests[1].nonce(), "tolvo-2");
}

TEST(PresenceLoop, RefreshIsAcceptedAtMostOncePerInterval) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  PresenceHarness harness(dir, timing(1h, 1h, 2s));
  harness.start();
  refresh_presence(harness.presence());  // accepted with nothing to show; it still counts
  set_presence(harness.presence(), on_duty);
  // The refresh was queued ahead of the activity, so a request on the wire proves that the refresh
  // has been taken.
  ASSERT_TRUE(eventually([&] { return discord.requests().size() == 1; }));
  // The first refresh was taken by now at the latest.
  const auto first_refresh_taken = Clock::now();
  refresh_presence(harness.presence());
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(discord.requests().size(), 1u) << "a refresh within the interval is ignored";

  // The thread took the first refresh before first_refresh_taken was read, so its two seconds are
  // surely over by then; the 10ms is slack.
  std::this_thread::sleep_until(first_refresh_taken + 2s + 10ms);
  refresh_presence(harness.presence());
  ASSERT_TRUE(eventually([&] { return discord.requests().size() == 2; }));
  EXPECT_EQ(discord.requests()[1].nonce(), "tolvo-2");
  EXPECT_EQ(details_of(discord.requests()[1]), "On Duty");
  // The refresh just accepted starts a new interval, so this one is ignored and the count stays at
  // two.
  refresh_presence(harness.presence());
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(discord.requests().size(), 2u);
}

TEST(PresenceLoop, ANewActivityWaitsOutAPendingRetry) {
  ShortTempDir dir;
  PresenceHarness harness(dir, timing(1h, 1s));
  harness.start();
  // Read before the command is queued, so the failed attempt comes later and the one-second lower
  // bound below cannot fail through scheduling delays.
  const auto first_set = Clock::now();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::unavailable, "Discord isn't open"));
  // Discord appears only after the first attempt has failed, so the new activity could be shown at
  // once if it did not have to wait for the retry.
  FakeDiscord discord(dir.path());
  set_presence(harness.presence(), dashboard);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  EXPECT_GE(Clock::now() - first_set, 1s);
  // One request only: dashboard replaced on_duty during the wait, and on_duty never reached the
  // wire.
  ASSERT_EQ(discord.requests().size(), 1u);
  EXPECT_EQ(details_of(discord.requests()[0]), "Scrolling the Dashboard");
}

TEST(PresenceLoop, RefreshCutsAPendingRetryShort) {
  ShortTempDir dir;
  // The retry is an hour away, so only the refresh can bring about the connection this test waits
  // for.
  PresenceHarness harness(dir, timing(1h, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::unavailable, "Discord isn't open"));
  FakeDiscord discord(dir.path());
  refresh_presence(harness.presence());
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
}

TEST(PresenceLoop, DiscordQuittingWhileShownIsNoticedOnTheNextSend) {
  ShortTempDir dir;
  auto discord = std::make_unique<FakeDiscord>(dir.path());
  // The 150ms re-send is what makes the thread use the connection again and find it gone.
  PresenceHarness harness(dir, timing(150ms, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  discord.reset();
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::unavailable, "Discord isn't open"));
}

TEST(PresenceLoop, ADroppedConnectionIsRetriedAtOnceWithTheSameNonce) {
  tolvo::testing::LogWatch logs;
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  // Installed before the thread starts, so the handler already applies to the first connection.
  discord.on_frame([](FakePeer& peer, const RecordedFrame& frame) {
    if (frame.connection == 1 && frame.nonce() == "tolvo-2") {
      peer.hang_up();  // goes away without answering
      return;
    }
    FakeDiscord::answer_ok(peer, frame);
  });
  PresenceHarness harness(dir, timing(150ms, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(eventually([&] { return discord.requests().size() >= 4; }));
  auto requests = discord.requests();
  // The expected run is tolvo-1 answered on connection 1, tolvo-2 left unanswered there, tolvo-2
  // again on connection 2, then tolvo-3. Keeping the nonce marks the repeat as the same send.
  EXPECT_EQ(requests[1].nonce(), "tolvo-2");
  EXPECT_EQ(requests[1].connection, 1);
  EXPECT_EQ(requests[2].nonce(), "tolvo-2");
  EXPECT_EQ(requests[2].connection, 2);
  EXPECT_EQ(requests[3].nonce(), "tolvo-3");
  EXPECT_EQ(harness.status(), (PresenceStatus{PresenceStatusKind::showing, nullopt}));
  // The status never leaves showing during the reconnect, so there is no second INFO line and no
  // warning, even though the retry interval is an hour.
  EXPECT_EQ(count_logs(logs, "INFO", "rich presence showing"), 1u);
  for (const auto& record : logs.records()) EXPECT_NE(record.level, "WARN") << record.message;
}

TEST(PresenceLoop, AHungOrTricklingDiscordOnlyDelaysTheThreadByItsDeadline) {
  const struct {
    std::string what;
    FakeDiscord::Handler reply;
  } cases[] = {
      {"never answers", [](FakePeer&, const RecordedFrame&) {}},
      {"trickles", [](FakePeer& peer, const RecordedFrame& frame) {
         // The 50ms pace is well below the 200ms reply timeout. A timeout that began again with
         // each piece would not expire, so the deadline has to cover the whole reply.
         peer.trickle(testing::frame_bytes(1, FakeDiscord::reply_for(frame).dump()), 50ms);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShortTempDir dir;
    FakeDiscord discord(dir.path());
    discord.on_frame(c.reply);
    // The one-hour retry keeps the status at unavailable until the clear is sent.
    PresenceHarness harness(dir, timing(1h, 1h), 200ms);
    harness.start();
    set_presence(harness.presence(), on_duty);
    ASSERT_TRUE(harness.reaches(PresenceStatusKind::unavailable, "Discord didn't answer"));
    clear_presence(harness.presence());
    ASSERT_TRUE(harness.reaches(PresenceStatusKind::off)) << "the thread still takes messages";
  }
}

TEST(PresenceLoop, WhenEverySenderIsGoneItClearsClosesAndEnds) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path());
  PresenceHarness harness(dir, timing(1h, 1h));
  harness.start();
  set_presence(harness.presence(), on_duty);
  ASSERT_TRUE(harness.reaches(PresenceStatusKind::showing));
  harness.finish();
  // finish() has joined the thread, so its writes are done, but the fake may still be reading
  // them.
  ASSERT_TRUE(discord.wait_for_frames(4));
  auto frames = discord.frames();
  EXPECT_EQ(frames[2].nonce(), "tolvo-clear");
  EXPECT_EQ(frames[3].opcode, 2u);
}

TEST(StartPresence, StartsTheThreadBehindTheState) {
  ShortTempDir dir;
  PresenceConfig config;
  // Points the lookup at the empty temporary directory, so a Discord running on the same machine
  // is not contacted and the result is known.
  config.ipc.env = dir.env();
  auto started = start_presence(config);
  ASSERT_TRUE(started.ok());
  Presence presence = std::move(*started);
  // Nothing has been queued yet, so the status is still the default, off without a detail.
  EXPECT_EQ(presence.status(), PresenceStatus{});
  set_presence(presence, on_duty);
  EXPECT_TRUE(eventually([&] {
    return presence.status() == PresenceStatus{PresenceStatusKind::unavailable, "Discord isn't open"};
  }));
}

TEST(StartPresence, StartTimeIsWholeSecondsSinceTheEpoch) {
  auto before = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  auto start = presence_start_time();
  // Both values are cut to whole seconds, so the later reading can equal the earlier one but not
  // fall below it. The five seconds above allow for a slow machine.
  EXPECT_GE(start, before);
  EXPECT_LE(start, before + 5);
}

}  // namespace
}  // namespace tolvo::presence
