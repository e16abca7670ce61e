/*
 * Drives a FocusWatcher by calling tick by hand, with fakes for the desktop and the overlay, and
 * compares what reaches the overlay with what was put in front. LAST_CONCEAL_STATE is global and
 * outlives each watcher, so the fixture and the table loop set it back to undecided before a run.
 * A press is imitated by writing the same global, which is how the tests make the watcher send
 * again.
 */
#include <gtest/gtest.h>

#include "src/focus/focus_watcher.hpp"
#include "tests/focus/fake_desktop.hpp"

namespace tolvo::focus {
namespace {

using testing::our_pid;

constexpr std::int64_t game_pid = 100;
constexpr std::int64_t browser_pid = 200;

// Clears main_focused first, since it would otherwise stay set from an earlier step. The tray
// panel and the main window share one pid and owner and differ only in that flag.
void put_in_front(testing::FakeFrontmost& queries, std::string_view who) {
  queries.main_focused = false;
  if (who == "game") queries.show_app(game_pid, "RobloxPlayer");
  if (who == "browser") queries.show_app(browser_pid, "firefox");
  if (who == "tray panel") queries.show_app(our_pid, "tolvo-dunmo");
  if (who == "main window") {
    queries.show_app(our_pid, "tolvo-dunmo");
    queries.main_focused = true;
  }
  if (who == "no window") queries.scene = FrontScene{{browser_pid, std::nullopt}, {}};
}

class FocusWatcherTest : public ::testing::Test {
 protected:
  FocusWatcherTest() { LAST_CONCEAL_STATE = conceal_undecided; }
  ~FocusWatcherTest() override { LAST_CONCEAL_STATE = conceal_undecided; }

  void in_front(std::string_view who) { put_in_front(queries_, who); }

  // What a capture press does to the watcher's inputs.
  void press_over(bool game) {
    capture_in_game_ = game;
    LAST_CONCEAL_STATE = conceal_undecided;
  }

  void ticks(int count) {
    for (int i = 0; i < count; ++i) watcher_.tick();
  }

  testing::FakeFrontmost queries_;
  testing::FakeConcealTarget target_;
  bool only_over_game_ = true;
  bool capture_in_game_ = false;
  // Declared after the fakes and flags it is built from. The callbacks read the flags when called,
  // so a test can change them between ticks.
  FocusWatcher watcher_{queries_, target_,
                        {[this] { return only_over_game_; }, [this] { return capture_in_game_; }}};
};

// Tick 1 sends, ticks 2 to 9 stay silent and tick 10 sends again. The count of 0 shows that the
// desktop was not asked for its front scene at all.
TEST_F(FocusWatcherTest, SettingOffSendsShownOnTheFirstTickAndEveryTenthWithoutAsking) {
  only_over_game_ = false;
  ticks(1);
  EXPECT_EQ(target_.sent, std::vector<bool>{false});
  ticks(8);
  EXPECT_EQ(target_.sent.size(), 1u);
  ticks(1);
  EXPECT_EQ(target_.sent, (std::vector<bool>{false, false}));
  EXPECT_EQ(target_.ignoring, (std::vector<bool>{false, false}));
  EXPECT_EQ(queries_.asked, 0);
}

TEST_F(FocusWatcherTest, DecisionsFollowTheFrontApplicationAndWhereTheCaptureWasMade) {
  struct Step {
    std::string_view front;
    std::optional<bool> sent;  // none: nothing new goes out
  };
  struct Case {
    std::string_view name;
    bool capture_in_game;
    std::vector<Step> steps;
  };
  // With a capture over the game, the overlay is concealed for the browser and for our main
  // window, but shown for the game and the tray panel. With a capture over a browser it stays
  // shown whatever comes in front. In the last case the browser's return sends nothing, because
  // the step without a window left the concealed state standing.
  const std::vector<Case> cases{
      {"capture over the game", true,
       {{"game", false}, {"browser", true}, {"browser", std::nullopt}, {"game", false}, {"main window", true},
        {"tray panel", false}}},
      {"capture over a browser", false, {{"browser", false}, {"main window", std::nullopt}, {"game", std::nullopt}}},
      {"no window decides nothing", true, {{"browser", true}, {"no window", std::nullopt}, {"browser", std::nullopt}}},
  };
  for (const auto& c : cases) {
    testing::FakeFrontmost queries;
    testing::FakeConcealTarget target;
    const bool in_game = c.capture_in_game;
    FocusWatcher watcher{queries, target, {[] { return true; }, [in_game] { return in_game; }}};
    LAST_CONCEAL_STATE = conceal_undecided;
    for (const auto& step : c.steps) {
      put_in_front(queries, step.front);
      const auto before = target.sent.size();
      watcher.tick();
      if (step.sent) {
        ASSERT_EQ(target.sent.size(), before + 1) << c.name << " / " << step.front;
        EXPECT_EQ(target.sent.back(), *step.sent) << c.name << " / " << step.front;
        EXPECT_EQ(target.ignoring.back(), *step.sent) << c.name << " / " << step.front;
        EXPECT_EQ(LAST_CONCEAL_STATE.load(), *step.sent ? conceal_concealed : conceal_shown);
      } else {
        EXPECT_EQ(target.sent.size(), before) << c.name << " / " << step.front;
      }
    }
  }
}

// Three ticks give two sends: the second finds the state unchanged, and the third sends only
// because the press made it undecided again.
TEST_F(FocusWatcherTest, EveryAcceptedPressGetsTheStateSentAgain) {
  in_front("game");
  press_over(true);
  ticks(1);
  ticks(1);
  press_over(true);
  ticks(1);
  EXPECT_EQ(target_.sent, (std::vector<bool>{false, false}));
}

// These inputs conceal the overlay in the table above, so the silence here comes from the absent
// overlay alone.
TEST_F(FocusWatcherTest, WithoutAnOverlayNothingIsSentAndTheStateStaysUndecided) {
  target_.present = false;
  press_over(true);
  in_front("browser");
  ticks(3);
  EXPECT_TRUE(target_.sent.empty());
  EXPECT_TRUE(target_.ignoring.empty());
  EXPECT_EQ(LAST_CONCEAL_STATE.load(), conceal_undecided);
}

}  // namespace
}  // namespace tolvo::focus
