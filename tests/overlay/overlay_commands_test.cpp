/*
 * Calls the overlay commands by name and checks the JSON reply or the rejection, together with
 * what each call did to the shared state and the window. The fixture hands the controller to the
 * command context, so a call travels through the real controller to a fake window that records
 * what it was asked. The open left part and the last sent state live outside the fixture, so its
 * constructor resets them before each test.
 */
#include <gtest/gtest.h>

#include "src/overlay/overlay_controller.hpp"
#include "src/state/app_state.hpp"
#include "tests/lib/command_fixture.hpp"

namespace tolvo::overlay {
namespace {

class OverlayCommandsTest : public testing::CommandTest {
 protected:
  OverlayCommandsTest() {
    LEFT_PANEL_OPEN = false;
    LAST_OVERLAY_STATE.replace(std::nullopt);
    context_.overlay = &controller_;
  }

  static ocr::Candidate candidate(std::string name, float score) {
    ocr::Candidate c;
    c.username = std::move(name);
    c.raw = c.username;
    c.score = score;
    return c;
  }

  state::AppState& app() { return states_.get<state::AppState>(); }

  // Short names for objects the base fixture owns, so tests here and the commands act on the same
  // window and controller.
  testing::FakeOverlayWindow& window_ = overlay_window_;
  testing::ManualDelays& delays_ = overlay_delays_;
  OverlayController& controller_ = overlay_;
};

TEST_F(OverlayCommandsTest, SelectAlternateChoosesOnlyAnExactMatch) {
  app().alternates.replace({candidate("Chosen_1", 2.5f), candidate("Other_2", 2.1f)});
  app().chosen.replace(candidate("Chosen_1", 2.5f));

  // The match respects letter case: "other_2" does not find "Other_2", resolves to null and leaves
  // the choice alone.
  auto missing = call("select_alternate", {{"username", "other_2"}});
  EXPECT_EQ(missing.resolved, "null");
  EXPECT_EQ(app().chosen.read()->username, "Chosen_1");

  auto found = call("select_alternate", {{"username", "Other_2"}});
  ASSERT_TRUE(found.resolved);
  EXPECT_NE(found.resolved->find(R"("username":"Other_2")"), std::string::npos) << *found.resolved;
  EXPECT_EQ(app().chosen.read(), candidate("Other_2", 2.1f));

  // "ab" breaks the username rule of at least three characters, so the call is rejected and does
  // not count as a mere miss.
  auto invalid = call("select_alternate", {{"username", "ab"}});
  ASSERT_TRUE(invalid.rejected);
  EXPECT_TRUE(invalid.rejected->ends_with("(E_RUNTIME)"));
  EXPECT_EQ(app().chosen.read()->username, "Other_2");
}

TEST_F(OverlayCommandsTest, OverlayStateIsNullUntilAStateWasSent) {
  EXPECT_EQ(call("overlay_state").resolved, "null");
  ASSERT_TRUE(controller_.emit_overlay_state({OverlayState::Error{"Couldn't read a name."}}));
  EXPECT_EQ(call("overlay_state").resolved, R"({"stage":"error","message":"Couldn't read a name."})");
}

TEST_F(OverlayCommandsTest, HoldAndDismissReplyNull) {
  // The counter lives on between tests, so only its change can be checked, not its value.
  const auto held_from = AUTO_HIDE_GENERATION.load();
  EXPECT_EQ(call("hold_overlay").resolved, "null");
  EXPECT_EQ(AUTO_HIDE_GENERATION.load(), held_from + 1);

  window_.visible = false;
  EXPECT_EQ(call("dismiss_overlay").resolved, "null");
  EXPECT_TRUE(window_.events.empty()) << "a hidden overlay gets no closing event";
  EXPECT_EQ(window_.hides, 1);
}

TEST_F(OverlayCommandsTest, ResizeSizesTheWindowAroundTheCard) {
  window_.monitor = MonitorRect{0, 0, 1920, 1080};
  // A card height of 100 makes a window 116 high, but 10 does not give 26: the height stops at 80.
  EXPECT_EQ(call("resize_overlay", {{"height", 10}, {"left", false}, {"right", false}}).resolved, "null");
  EXPECT_EQ(window_.sizes.back(), std::make_pair(416.0, 80.0));

  window_.fail_position = "no position";
  auto failed = call("resize_overlay", {{"height", 100}, {"left", true}, {"right", false}});
  ASSERT_TRUE(failed.rejected);
  EXPECT_TRUE(failed.rejected->ends_with("(E_RUNTIME)"));
}

TEST_F(OverlayCommandsTest, WithoutAnOverlayTheCommandsActAsOnAMissingWindow) {
  context_.overlay = nullptr;
  EXPECT_EQ(call("dismiss_overlay").resolved, "null");
  // The request asks for the left part, yet the flag below stays false because there is no overlay
  // to open it on.
  EXPECT_EQ(call("resize_overlay", {{"height", 100}, {"left", true}, {"right", false}}).resolved, "null");
  EXPECT_FALSE(LEFT_PANEL_OPEN);
}

}  // namespace
}  // namespace tolvo::overlay
