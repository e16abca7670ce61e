// The capture road of the real program: a key press over the game's name tag reads the name, shows it in
// the overlay, copies it, records it and hides again; the failure cards and the concealing follow the
// front-most application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "src/overlay/overlay_panel.hpp"
#include "tests/core/test_support.hpp"
#include "tests/e2e/capture_world.hpp"

namespace tolvo::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* capture_key = "Ctrl+Shift+X";
constexpr const char* close_key = "Escape";
// Limit for the slow waits; a wait ends as soon as its condition holds, so the 90 seconds are used
// up just when something does not come.
constexpr auto capture_wait = std::chrono::seconds(90);

// The index decides where a name is drawn: Builderman goes to 350,220 and Stranger_42 to 1150,220.
const std::vector<PlayerOnScreen> two_players{{"Builderman", 501}, {"Stranger_42", 0}};

// Holds one world per test, since gtest builds a new fixture for each. The other helpers reach
// through world_, so bring_up() has to succeed before they are used.
class CaptureRoad : public ::testing::Test {
 protected:
  void bring_up(const WorldOptions& options) {
    bool skip = false;
    auto started = CaptureWorld::start(options, &skip);
    if (!started && skip) GTEST_SKIP() << started.error();
    ASSERT_TRUE(started.ok()) << started.error();
    world_ = std::move(*started);
    // Recording starts before a key is pressed, so the first "capturing" state is in the list as
    // well.
    ASSERT_TRUE(app().record("overlay", std::string(overlay_state_event)));
  }

  testing::AppProcess& app() { return world_->app(); }

  // A recording that cannot be fetched reads as an empty array, so a poll on it simply tries
  // again.
  json::Value states() { return app().recorded("overlay", std::string(overlay_state_event)).value_or(json::Value::array()); }

  // The recorded overlay states from the first one for which `done` holds; false when it never came.
  bool wait_for_state(const std::function<bool(const json::Value&)>& done) {
    // Each poll walks the recording from its start, so a state that was already replaced by a
    // later one between two polls still counts.
    return eventually(
        [&] {
          for (const auto& state : states()) {
            if (done(state)) return true;
          }
          return false;
        },
        capture_wait);
  }

  // A window query without an answer counts as not visible.
  bool overlay_visible() {
    auto window = app().window("overlay");
    return window && (*window)["visible"].get<bool>();
  }

  // Aims at the place the game reported for the name. An unknown name comes back as an empty
  // DrawnName, which the assertion stops before the pointer would go to 0,0.
  void press_over(const std::string& name) {
    const DrawnName& drawn = world_->name(name);
    ASSERT_FALSE(drawn.name.empty()) << name << " is not drawn";
    auto pressed = world_->press_at(drawn.x, drawn.y, capture_key);
    ASSERT_TRUE(pressed.ok()) << pressed.error();
  }

  std::unique_ptr<CaptureWorld> world_;
};

// A state without a stage compares as the empty text and so matches none of the named stages.
bool has_stage(const json::Value& state, std::string_view stage) { return state.value("stage", "") == stage; }
// The user has to be an object before its avatarUrl is looked at. A "done" state that carries no
// avatar link yet does not pass, so waiting on this lasts longer than waiting for the plain match.
bool enriched(const json::Value& state) {
  return has_stage(state, "done") && state["user"].is_object() && state["user"]["avatarUrl"].is_string();
}
bool error_card(const json::Value& state, std::string_view message) {
  return has_stage(state, "error") && state.value("message", "") == message;
}

TEST_F(CaptureRoad, PressOverANameTagReadsCopiesRecordsAndHidesAgain) {
  // Lookups are on, so a profile and avatar state follows the match; 12 seconds on screen leave
  // time to check the window, the close key and the clipboard before the card hides.
  bring_up({two_players, true, 12000});
  ASSERT_TRUE(app().record("main", std::string(history_event)));
  // The starting point for the later check: as the key is free now, finding it held while the card
  // shows means that it was taken in between.
  EXPECT_TRUE(world_->grabbable(close_key)) << "the close key is held while no overlay shows";

  press_over("Builderman");
  ASSERT_TRUE(wait_for_state(enriched)) << states().dump();

  const auto seen = states();
  // Exactly four states: capturing, analyzing, done with the roster match, and done again with the
  // avatar. A repeated or extra state fails here, before the indexes below are used.
  ASSERT_EQ(seen.size(), 4u) << seen.dump();
  EXPECT_TRUE(has_stage(seen[0], "capturing"));
  EXPECT_TRUE(has_stage(seen[1], "analyzing"));
  ASSERT_TRUE(has_stage(seen[2], "done")) << seen[2].dump();
  EXPECT_EQ(seen[2]["candidate"]["username"], "Builderman");
  EXPECT_EQ(seen[2]["user"]["id"], 501);
  EXPECT_EQ(seen[3]["candidate"]["username"], "Builderman");
  EXPECT_EQ(seen[3]["user"]["name"], "Builderman");
  EXPECT_TRUE(seen[3]["user"]["avatarUrl"].get<std::string>().starts_with("https://")) << seen[3].dump();

  // Shown at its anchor (top centre of the monitor under the pointer) and holding the close key.
  ASSERT_TRUE(overlay_visible());
  const auto window = app().window("overlay");
  ASSERT_TRUE(window);
  // The expected place comes from the program's own anchor function, fed with the window's real
  // size, so a card of another width or height does not break the test.
  const auto anchor = overlay::anchor_position(config::OverlayPosition::topCenter, {0, 0, 1920, 1080, 1},
                                               (*window)["width"].get<double>(), (*window)["height"].get<double>());
  EXPECT_NEAR((*window)["x"].get<double>(), anchor.x, 2) << window->dump();
  // The window manager first keeps a new frame on screen; the program then puts it back at its anchor.
  EXPECT_TRUE(eventually(
      [&] {
        const auto now = app().window("overlay");
        return now && std::abs((*now)["y"].get<double>() - anchor.y) <= 2;
      },
      capture_wait))
      << app().window("overlay")->dump();
  EXPECT_FALSE(world_->grabbable(close_key)) << "the close key is free while the overlay shows";

  std::filesystem::create_directories(TOLVO_TEST_ARTIFACTS);
  EXPECT_TRUE(world_->screenshot(std::string(TOLVO_TEST_ARTIFACTS) + "/e2e-capture-overlay.png"));

  EXPECT_EQ(world_->clipboard(), "Builderman");
  const auto history_file = world_->home().data_dir() / "history.json";
  // Polled, because the file may be written later than the overlay state that ended the wait
  // above.
  ASSERT_TRUE(eventually([&] { return testing::read_file(history_file).find("Builderman") != std::string::npos; }))
      << "history.json: " << testing::read_file(history_file);
  const auto history = app().recorded("main", std::string(history_event));
  ASSERT_TRUE(history && !history->empty());
  EXPECT_NE(history->back().dump().find("Builderman"), std::string::npos) << history->dump();

  // The card's own 12 seconds plus 30 of allowance, so the wait gives up after 42 seconds.
  ASSERT_TRUE(eventually([&] { return !overlay_visible(); }, 12000ms + 30s)) << "the overlay never hid";
  EXPECT_TRUE(eventually([&] { return world_->grabbable(close_key); }, 10s)) << "the close key stayed held";
}

// The status report's costly checks done for real: a test capture of the X screen and the process list.
TEST_F(CaptureRoad, StatusReportSeesTheScreenAndTheGame) {
  bring_up({two_players, false, 4000});
  const auto snapshot = app().invoke("snapshot");
  ASSERT_TRUE(snapshot && (*snapshot)["ok"].get<bool>()) << (snapshot ? snapshot->dump() : "no answer");
  const auto& report = (*snapshot)["value"];
  EXPECT_TRUE(report["screenAccess"].get<bool>());
  EXPECT_TRUE(report["robloxRunning"].get<bool>());
  ASSERT_EQ(report["displays"].size(), 1u) << report["displays"].dump();
  // One display with the size the private X server was started with, at the origin.
  EXPECT_EQ(report["displays"][0]["bounds"], (json::Value{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}));
}

TEST_F(CaptureRoad, CloseKeyClosesTheCard) {
  // The card would stay for 60 seconds by itself, while the wait after the key press lasts 20, so
  // the timeout cannot pass for the key's work.
  bring_up({two_players, false, 60000});
  press_over("Builderman");
  // With lookups off no avatar is expected, so the plain "done" stage is enough to go on.
  ASSERT_TRUE(wait_for_state([](const json::Value& s) { return has_stage(s, "done"); })) << states().dump();
  ASSERT_TRUE(eventually([&] { return overlay_visible(); }));

  ASSERT_TRUE(world_->press(close_key).ok());
  EXPECT_TRUE(eventually([&] { return !overlay_visible(); }, 20s));
}

TEST_F(CaptureRoad, PressOverAnotherApplicationIsNotRoblox) {
  bring_up({two_players, false, 4000});
  // Has to live until the test ends: its destructor destroys the window, and the game could then
  // become the active one again.
  OtherWindow other(world_->display());
  ASSERT_TRUE(world_->activate(other.id()));

  // The pointer still goes to the place of a name that is in the roster, so what differs from a
  // successful capture is the active window.
  press_over("Builderman");
  EXPECT_TRUE(wait_for_state([](const json::Value& s) {
    return error_card(s, "Dunmo only reads names inside Roblox. Click into Roblox and try again.");
  })) << states().dump();
  // Added up over both user hosts, so a lookup sent to either of them fails the check.
  EXPECT_EQ(world_->fake().requests("host=robloxUsers").size() + world_->fake().requests("host=robloxMirrorUsers").size(),
            0u);
}

TEST_F(CaptureRoad, NameThatIsNotInTheRosterIsNotInServer) {
  bring_up({two_players, false, 4000});
  // This name is drawn like the other one but has id 0, which keeps it out of the fake roster; the
  // text can be read and still matches no player.
  press_over("Stranger_42");
  EXPECT_TRUE(wait_for_state([](const json::Value& s) {
    return error_card(s, "That name isn't a player in your ER:LC server.");
  })) << states().dump();
}

TEST_F(CaptureRoad, AnotherApplicationInFrontConcealsTheCard) {
  // The last option turns onlyOverRoblox on, which the other tests leave off. The 60 seconds keep
  // the card from timing out while the front window changes twice.
  bring_up({two_players, false, 60000, true});
  ASSERT_TRUE(app().record("overlay", std::string(conceal_event)));
  press_over("Builderman");
  ASSERT_TRUE(wait_for_state([](const json::Value& s) { return has_stage(s, "done"); })) << states().dump();

  OtherWindow other(world_->display());
  ASSERT_TRUE(world_->activate(other.id()));
  // Just the newest event is compared, so earlier or repeated conceal events do no harm.
  EXPECT_TRUE(eventually([&] {
    auto conceals = app().recorded("overlay", std::string(conceal_event));
    return conceals && !conceals->empty() && conceals->back() == true;
  })) << app().recorded("overlay", std::string(conceal_event)).value_or(json::Value()).dump();

  // Bringing the game back must turn the newest event to false, which shows the card again.
  ASSERT_TRUE(world_->activate(world_->game_window()));
  EXPECT_TRUE(eventually([&] {
    auto conceals = app().recorded("overlay", std::string(conceal_event));
    return conceals && !conceals->empty() && conceals->back() == false;
  }));
}

}  // namespace
}  // namespace tolvo::e2e
