/*
 * Checks how the overlay controller shows, hides, places and feeds its window, against a fake
 * window and delays that run when the test says so. Delayed hides are governed by two global
 * counters: AUTO_HIDE_GENERATION for the automatic hide and CLOSE_GENERATION for the hide after a
 * closing event. Work scheduled under an older number does nothing when it runs. Tests therefore
 * schedule, change something in between, and then call run_all for the delays and run_posted for
 * the main-thread work.
 */
#include <gtest/gtest.h>

#include "src/overlay/overlay_controller.hpp"
#include "tests/core/test_support.hpp"
#include "tests/overlay/fake_overlay_window.hpp"

namespace tolvo::overlay {
namespace {

using testing::FakeOverlayWindow;
using testing::LogWatch;
using testing::ManualDelays;
using testing::RecordingCloseKey;

class OverlayControllerTest : public ::testing::Test {
 protected:
  OverlayControllerTest() {
    // These are globals that outlast a test, so a state left by an earlier one would leak into the
    // next.
    LEFT_PANEL_OPEN = false;
    LAST_OVERLAY_STATE.replace(std::nullopt);
    controller_.attach_close_key(&close_key_);
  }

  int closing_events() const {
    int count = 0;
    for (const auto& [event, payload] : window_.events) count += event == overlay_closing_event;
    return count;
  }

  // What a capture job does first: pending hides of earlier closes and captures lose their turn.
  static void start_capture() {
    AUTO_HIDE_GENERATION.fetch_add(1);
    CLOSE_GENERATION.fetch_add(1);
  }

  FakeOverlayWindow window_;
  ManualDelays delays_;
  RecordingCloseKey close_key_;
  config::OverlayPosition anchor_ = config::OverlayPosition::topCenter;
  // Declared last because it is given the window and the delays and reads anchor_ through this; as
  // the last member it is also destroyed first.
  OverlayController controller_{window_, delays_, [this] { return anchor_; }};
};

TEST_F(OverlayControllerTest, ClosingAVisibleOverlaySendsTheEventThenHides150MsLater) {
  window_.visible = true;
  LEFT_PANEL_OPEN = true;
  controller_.close_overlay();
  ASSERT_EQ(window_.events.size(), 1u);
  EXPECT_EQ(window_.events[0], std::make_pair(std::string(overlay_closing_event), std::string("null")));
  EXPECT_EQ(window_.hides, 0);
  ASSERT_EQ(delays_.pending.size(), 1u);
  EXPECT_EQ(delays_.pending[0].delay, closing_delay);

  // The delayed work comes first because the hide posts the close key update, which run_posted
  // then carries out.
  delays_.run_all();
  window_.run_posted();
  EXPECT_EQ(window_.hides, 1);
  EXPECT_FALSE(LEFT_PANEL_OPEN);
  EXPECT_EQ(close_key_.seen, std::vector<bool>{false});
}

TEST_F(OverlayControllerTest, TwoClosesWithin150MsSendTwoEventsAndHideOnce) {
  window_.visible = true;
  controller_.close_overlay();
  controller_.close_overlay();
  // The page is told twice, but the second close advances CLOSE_GENERATION, so the hide left by
  // the first is out of date when it runs.
  EXPECT_EQ(closing_events(), 2);
  delays_.run_all();
  EXPECT_EQ(window_.hides, 1);
}

TEST_F(OverlayControllerTest, ACaptureStartingWhileClosingKeepsTheOverlayUp) {
  window_.visible = true;
  controller_.close_overlay();
  // The capture advances CLOSE_GENERATION between the closing event and the hide, so the waiting
  // hide finds a newer number and leaves the window up.
  start_capture();
  delays_.run_all();
  EXPECT_EQ(window_.hides, 0);
  EXPECT_TRUE(window_.visible);
}

TEST_F(OverlayControllerTest, HidesAtOnceWithoutTheEventWhenHiddenOrWhenAskingFails) {
  struct Case {
    std::string_view name;
    bool visible;
    std::optional<std::string> visibility_error;
    bool emit_fails;
  };
  // Waiting for a closing transition makes sense only if the page is visible and was told. When
  // either is false or cannot be established, the hide happens at once and nothing is left
  // pending.
  const std::vector<Case> cases{
      {"hidden", false, std::nullopt, false},
      {"visibility unknown", true, std::string("no answer"), false},
      {"closing event lost", true, std::nullopt, true},
  };
  // Each case gets its own window and delays, so the counts start from zero.
  for (const auto& c : cases) {
    FakeOverlayWindow window;
    ManualDelays delays;
    OverlayController controller{window, delays, [] { return config::OverlayPosition::topCenter; }};
    window.visible = c.visible;
    window.fail_visibility = c.visibility_error;
    window.fail_emit = c.emit_fails;
    LEFT_PANEL_OPEN = true;
    controller.close_overlay();
    EXPECT_TRUE(window.events.empty()) << c.name;
    EXPECT_EQ(window.hides, 1) << c.name;
    EXPECT_TRUE(delays.pending.empty()) << c.name;
    EXPECT_FALSE(LEFT_PANEL_OPEN) << c.name;
  }
}

TEST_F(OverlayControllerTest, ClosingWithoutAWindowOnlyClearsTheLeftPart) {
  window_.present = false;
  LEFT_PANEL_OPEN = true;
  const auto before = CLOSE_GENERATION.load();
  controller_.close_overlay();
  // The number advances even without a window, so a hide still pending from earlier loses its
  // turn.
  EXPECT_EQ(CLOSE_GENERATION.load(), before + 1);
  EXPECT_FALSE(LEFT_PANEL_OPEN);
  EXPECT_EQ(window_.hides, 0);
  EXPECT_TRUE(delays_.pending.empty());
}

TEST_F(OverlayControllerTest, AutomaticHideClosesUnlessANewerCaptureOrHoldCameFirst) {
  struct Case {
    std::string_view name;
    std::function<void()> meanwhile;
    bool closes;
  };
  const std::vector<Case> cases{
      {"untouched", [] {}, true},
      {"newer capture", [] { start_capture(); }, false},
      {"held", [] { hold_overlay(); }, false},
  };
  for (const auto& c : cases) {
    FakeOverlayWindow window;
    ManualDelays delays;
    OverlayController controller{window, delays, [] { return config::OverlayPosition::topCenter; }};
    window.visible = true;
    controller.schedule_auto_hide(std::chrono::seconds(6));
    ASSERT_EQ(delays.pending.size(), 1u);
    EXPECT_EQ(delays.pending[0].delay, std::chrono::seconds(6));
    // Runs between scheduling and firing. Either action advances AUTO_HIDE_GENERATION, which makes
    // the scheduled hide out of date.
    c.meanwhile();
    delays.run_all();  // the auto-hide; a close it starts leaves its own delayed hide
    delays.run_all();
    EXPECT_EQ(window.hides, c.closes ? 1 : 0) << c.name;
  }
}

TEST_F(OverlayControllerTest, AHeldOverlayStillClosesOnDismiss) {
  window_.visible = true;
  controller_.schedule_auto_hide(std::chrono::seconds(6));
  // Holding cancels the automatic hide but leaves CLOSE_GENERATION alone, so an explicit close
  // still works.
  hold_overlay();
  controller_.close_overlay();
  delays_.run_all();
  delays_.run_all();
  EXPECT_EQ(window_.hides, 1);
  // A second closing event here would mean that the held automatic hide had fired as well.
  EXPECT_EQ(closing_events(), 1);
}

TEST_F(OverlayControllerTest, TheCloseKeyIsHeldAfterAShowAndReleasedAfterAHide) {
  controller_.show_overlay_panel();
  controller_.spawn_close_key_sync();
  // Nothing happens before the main thread gets to it; then the show comes first.
  EXPECT_TRUE(close_key_.seen.empty());
  window_.run_posted();
  EXPECT_EQ(window_.shows, 1);
  EXPECT_EQ(close_key_.seen, (std::vector<bool>{true}));

  controller_.hide_overlay_now();
  window_.run_posted();
  // With no window at all the overlay counts as not visible, so the third update reports false
  // too.
  window_.present = false;
  controller_.spawn_close_key_sync();
  window_.run_posted();
  EXPECT_EQ(close_key_.seen, (std::vector<bool>{true, false, false}));
}

TEST_F(OverlayControllerTest, EnsureBuildsOnceAndKeepsAPlainWindowWhenThePanelFails) {
  window_.present = false;
  // A failed panel is not fatal: the window exists and stays usable, so both calls succeed.
  window_.fail_panel = "no RGBA visual";
  LogWatch log;
  ASSERT_TRUE(controller_.ensure_overlay_panel());
  ASSERT_TRUE(controller_.ensure_overlay_panel());
  EXPECT_EQ(window_.created, 1);
  // Counted, not just searched for, because the second call must neither try the panel again nor
  // repeat the message.
  int logged = 0;
  for (const auto& record : log.records()) {
    logged += record.level == "ERROR" && record.target == overlay_log_target &&
              record.message == "overlay stays a plain window, so it cannot draw over a full-screen game: no RGBA visual";
  }
  EXPECT_EQ(logged, 1);
}

TEST_F(OverlayControllerTest, EnsureFailsWithTheShellsTextWhenTheWindowCannotBeBuilt) {
  window_.present = false;
  window_.fail_create = "no display";
  auto made = controller_.ensure_overlay_panel();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), AppError::runtime("no display"));
}

TEST_F(OverlayControllerTest, MoveRoundsAndAsksAgainWhenTheWindowLandedElsewhere) {
  window_.placement_drift = 7;
  // Halves round away from zero: 100.5 becomes 101 and -20.5 becomes -21. The fake first lands 7
  // pixels off, at 108, so the same position is asked for once more, and then it fits.
  ASSERT_TRUE(controller_.move_overlay({100.5, -20.5}));
  EXPECT_EQ(window_.pixel_moves, (std::vector<std::pair<int, int>>{{101, -21}, {101, -21}}));

  window_.pixel_moves.clear();
  // 3.2 and 4.8 round to 3 and 5. No drift is left, so the window lands where asked and one
  // request is enough.
  ASSERT_TRUE(controller_.move_overlay({3.2, 4.8}));
  EXPECT_EQ(window_.pixel_moves, (std::vector<std::pair<int, int>>{{3, 5}}));
}

TEST_F(OverlayControllerTest, EmittedStatesAreKeptForAPageThatLoadsLater) {
  EXPECT_EQ(overlay_state_json(), "null");
  ASSERT_TRUE(controller_.emit_overlay_state({OverlayState::Error{"No username found."}}));
  ASSERT_EQ(window_.events.size(), 1u);
  EXPECT_EQ(window_.events[0].first, overlay_state_event);
  EXPECT_EQ(window_.events[0].second, R"({"stage":"error","message":"No username found."})");
  // A page that asks late gets the very text that was sent as the event.
  EXPECT_EQ(overlay_state_json(), window_.events[0].second);

  // Kept even when the page is gone and the send fails; hiding does not forget it.
  window_.present = false;
  // The state is stored whether or not the send succeeds, so the failed result does not undo it.
  EXPECT_FALSE(controller_.emit_overlay_state({OverlayState::Capturing{}}));
  controller_.hide_overlay_now();
  EXPECT_EQ(overlay_state_json(), R"({"stage":"capturing"})");
}

TEST_F(OverlayControllerTest, ResizeFollowsTheLeftPartAndReportsFailedQueries) {
  window_.position = {500, 300};
  window_.monitor = MonitorRect{0, 0, 1920, 1080};
  // The left part widens the window by 370, from 416 to 786, and the window moves left by as much,
  // from 500 to 130, so the card stays where it was on screen.
  ASSERT_TRUE(controller_.resize_overlay({100, true, false}));
  EXPECT_TRUE(LEFT_PANEL_OPEN);
  EXPECT_EQ(window_.sizes.back(), std::make_pair(786.0, 116.0));
  ASSERT_EQ(window_.moves.size(), 1u);
  EXPECT_EQ(window_.moves[0], (PhysicalPoint{130, 300}));

  window_.fail_monitor = "monitor query failed";
  // The request would close the left part, but the monitor query fails first. The flag changes
  // only once the queries have succeeded, so it keeps matching the window's real layout.
  auto failed = controller_.resize_overlay({100, false, false});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), AppError::runtime("monitor query failed"));
  EXPECT_TRUE(LEFT_PANEL_OPEN) << "a failed resize changes nothing";
}

TEST_F(OverlayControllerTest, ResizeWithoutAWindowDoesNothing) {
  window_.present = false;
  // A missing window counts as success, and the flag must not claim a left part that was not
  // opened.
  EXPECT_TRUE(controller_.resize_overlay({100, true, true}));
  EXPECT_TRUE(window_.sizes.empty());
  EXPECT_FALSE(LEFT_PANEL_OPEN);
}

}  // namespace
}  // namespace tolvo::overlay
