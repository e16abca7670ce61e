/*
 * Checks the status snapshot from the written JSON down to the probe that gathers it. The writer
 * tests fill a report by hand and compare text, since the key order is part of the format. The
 * probe tests put a counting fake behind the cache and pass in the time, so expiry is tested
 * without sleeping. The last test sends the command itself and reads the keys back.
 */
#include <gtest/gtest.h>

#include "src/commands/snapshot.hpp"
#include "src/state/managed_names.hpp"
#include "tests/lib/command_fixture.hpp"

namespace tolvo::testing {
namespace {

// The other fields keep their initial values, which the first writer test then expects: no
// displays, false flags and presence off.
system::ProbeReport plain_report() {
  system::ProbeReport report;
  report.settings = config::default_settings();
  report.keybinds = config::default_keybinds();
  report.version = "1.0.11";
  return report;
}

// The beginning pins settings and keybinds, the end pins the rest. The missing detail must be
// written as null, not left out.
TEST(StatusSnapshot, KeepsItsKeyOrderAndWritesAMissingDetailAsNull) {
  const std::string text = commands::write_status_snapshot(plain_report());
  const std::string expected_tail =
      R"(,"displays":[],"recognizerReady":false,"screenAccess":false,"robloxRunning":false,)"
      R"("presence":{"status":"off","detail":null},"version":"1.0.11"})";
  EXPECT_TRUE(text.starts_with("{\"settings\":" + config::serialize_settings(config::default_settings()) +
                               ",\"keybinds\":" + json::write(config::default_keybinds())))
      << text;
  EXPECT_TRUE(text.ends_with(expected_tail)) << text;
}

TEST(StatusSnapshot, WritesDisplaysAndAnUnavailablePresenceWithItsText) {
  auto report = plain_report();
  // The values are id, bounds as x, y, width and height, scale factor and primary flag. Negative
  // coordinates must survive, and 1.5 is exact in a float, so it prints without stray digits.
  report.displays = {{7, {-1920, -40, 1920, 1080}, 1.5f, false}};
  report.presence = {presence::PresenceStatusKind::unavailable, "Discord isn't open"};
  const std::string text = commands::write_status_snapshot(report);
  EXPECT_NE(text.find(R"("displays":[{"id":7,"bounds":{"x":-1920,"y":-40,"width":1920,"height":1080},)"
                      R"("scaleFactor":1.5,"isPrimary":false}])"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("presence":{"status":"unavailable","detail":"Discord isn't open"})"), std::string::npos);
}

// Counts the costly checks so the caching shows.
class CountingSystem final : public system::SystemQueries {
 public:
  Result<std::vector<system::DisplayInfo>, std::string> list_displays() override {
    // An unset list stands for a system that cannot tell its displays, which is the state a new
    // fake starts in.
    if (!displays) return Err(std::string("display list unavailable"));
    return *displays;
  }
  bool screen_capture_works() override {
    ++screen_checks;
    return screen;
  }
  bool game_running() override {
    ++process_walks;
    return game;
  }
  std::optional<std::vector<system::DisplayInfo>> displays;
  bool screen = false;
  bool game = false;
  int screen_checks = 0;
  int process_walks = 0;
};

class ProbeTest : public CommandTest {
 protected:
  // The caller chooses the moment, so a test can ask again "four seconds later" at once.
  system::ProbeReport gather(std::chrono::steady_clock::time_point at) {
    return system::gather_probe(states_.get<state::AppState>(), probe_, states_.get<presence::Presence>(), at);
  }
  // The probe owns the fake; this pointer only lets tests change and count it. It must stay
  // declared above probe_, because members are initialised in declaration order.
  CountingSystem* system_ = new CountingSystem();
  system::Probe probe_{std::unique_ptr<system::SystemQueries>(system_)};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST_F(ProbeTest, AnUnreadableDisplayListGivesNoDisplaysAndTheRestStillComes) {
  const auto report = gather(start_);
  EXPECT_TRUE(report.displays.empty());
  EXPECT_EQ(report.version, "1.0.11");
  EXPECT_FALSE(report.recognizer_ready);
  EXPECT_EQ(report.presence.status, presence::PresenceStatusKind::off);
}

// At 3999 ms the old answer is still given without a second walk. At exactly 4 s it has expired
// and the processes are walked again.
TEST_F(ProbeTest, TheGameAnswerIsKeptForFourSeconds) {
  system_->game = true;
  EXPECT_TRUE(gather(start_).roblox_running);
  system_->game = false;
  EXPECT_TRUE(gather(start_ + std::chrono::milliseconds(3999)).roblox_running);
  EXPECT_EQ(system_->process_walks, 1);
  EXPECT_FALSE(gather(start_ + std::chrono::seconds(4)).roblox_running);
  EXPECT_EQ(system_->process_walks, 2);
}

// A denial lasts 3 s: at 2999 ms it still stands, at 3 s the screen is checked again and access is
// granted. The grant is 119 s old at 122 s and still holds, so only two checks were made.
TEST_F(ProbeTest, ScreenAccessIsKeptLongWhenGrantedAndShortWhenDenied) {
  EXPECT_FALSE(gather(start_).screen_access);
  system_->screen = true;
  EXPECT_FALSE(gather(start_ + std::chrono::milliseconds(2999)).screen_access);
  EXPECT_TRUE(gather(start_ + std::chrono::seconds(3)).screen_access);
  system_->screen = false;
  EXPECT_TRUE(gather(start_ + std::chrono::seconds(122)).screen_access);
  EXPECT_EQ(system_->screen_checks, 2);
  // Forgetting drops the kept grant, so the same moment now gives the new, denied answer.
  probe_.forget_screen_access();
  EXPECT_FALSE(gather(start_ + std::chrono::seconds(122)).screen_access);
}

TEST_F(CommandTest, SnapshotAnswersThroughTheProbe) {
  const auto outcome = call("snapshot");
  ASSERT_TRUE(outcome.resolved);
  const auto snapshot = json::Value::parse(*outcome.resolved);
  std::vector<std::string> keys;
  for (const auto& item : snapshot.items()) keys.push_back(item.key());
  // Compared as a list, so the order counts along with the names.
  EXPECT_EQ(keys, (std::vector<std::string>{"settings", "keybinds", "displays", "recognizerReady", "screenAccess",
                                            "robloxRunning", "presence", "version"}));
  EXPECT_EQ(snapshot["displays"], json::Value::array());
}

}  // namespace
}  // namespace tolvo::testing
