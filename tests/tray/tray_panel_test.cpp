/*
 * Drives TrayPanel with a fake window, fake displays and a clock that moves only when a test
 * advances it. A click goes through creation, visibility check, display lookup, move, show and
 * focus, and the fake window records the calls in order. PanelMarks carries what later events
 * depend on: the icon's rectangle, which resizing uses to place the panel again, and the time of
 * the last hide, which stops one click from closing and reopening the panel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/test_support.hpp"
#include "tests/tray/fake_panel.hpp"

namespace tolvo::tray {
namespace {

using namespace std::chrono_literals;
using testing::FakeDisplays;
using testing::FakePanelWindow;
using Strings = std::vector<std::string>;

// The icon rectangle has zero size, so the click point is both its centre and its bottom. The
// panel is therefore expected at x - 110 and y + 2.
TrayEvent click_at(double x, double y, TrayEvent::ButtonState state = TrayEvent::ButtonState::up) {
  TrayEvent event;
  event.state = state;
  event.icon = {x, y, 0, 0, IconRect::Units::physical};
  return event;
}

// Keeps just the error records of the tray's own target, so log lines from elsewhere cannot upset
// the comparisons.
std::vector<std::string> tray_errors(const ::tolvo::testing::LogWatch& log) {
  std::vector<std::string> errors;
  for (const auto& record : log.records()) {
    const bool error = record.level == diagnostics::level_name(diagnostics::Level::Error);
    if (record.target == tray_target && error) errors.push_back(record.message);
  }
  return errors;
}

// The panel refers to the window, displays and marks and reads now_ through its clock, so it is
// declared last: built after them and destroyed before them.
class TrayPanelTest : public ::testing::Test {
 protected:
  void advance(std::chrono::milliseconds by) { now_ += by; }
  void click(double x = 1000, double y = 10) { panel_.on_tray_icon_event(click_at(x, y)); }

  FakePanelWindow window_;
  FakeDisplays displays_;
  PanelMarks marks_;
  Instant now_ = Instant{} + 1h;
  TrayPanel panel_{window_, displays_, marks_, [this] { return now_; }};
};

TEST_F(TrayPanelTest, AReleasedClickCreatesTheMissingPanelAndOpensItUnderTheIcon) {
  click(1000, 10);
  EXPECT_EQ(window_.calls, (Strings{"create", "is_visible", "move", "show", "focus"}));
  EXPECT_EQ(window_.position, (LogicalPoint{890, 12}));
  EXPECT_EQ(marks_.tray_anchor.read(), (LogicalRect{1000, 10, 0, 0}));
  // One lookup is made, at the icon's point, to find the monitor whose work area bounds the panel.
  EXPECT_EQ(displays_.looked_up, (std::vector<LogicalPoint>{{1000, 10}}));
}

TEST_F(TrayPanelTest, PressesAndDoubleClicksAreIgnored) {
  TrayEvent press = click_at(1000, 10, TrayEvent::ButtonState::down);
  TrayEvent double_click = click_at(1000, 10);
  double_click.kind = TrayEvent::Kind::double_click;
  // Both events are refused before the window is touched, so not even "create" is recorded.
  for (const auto& event : {press, double_click}) panel_.on_tray_icon_event(event);
  EXPECT_TRUE(window_.calls.empty());
  TrayEvent right = click_at(1000, 10);
  right.button = TrayEvent::Button::right;
  panel_.on_tray_icon_event(right);
  EXPECT_TRUE(window_.visible) << "any mouse button opens the panel";
}

TEST_F(TrayPanelTest, ASecondClickClosesThePanelAndOnlyALaterOneReopensIt) {
  click();
  ASSERT_TRUE(window_.visible);
  advance(1s);
  click();
  EXPECT_FALSE(window_.visible);
  EXPECT_EQ(marks_.panel_hidden_at.read(), now_);
  advance(100ms);
  click();
  EXPECT_FALSE(window_.visible) << "within 250 ms of the hide";
  // This click comes 300 ms after the hide. It opens the panel because the ignored click at 100 ms
  // did not restart the 250 ms wait; counted from that one, only 200 ms would have passed.
  advance(200ms);
  click();
  EXPECT_TRUE(window_.visible);
}

TEST_F(TrayPanelTest, TheClickThatTookTheFocusAwayDoesNotReopenThePanel) {
  click();
  panel_.on_panel_focus_changed(true);
  EXPECT_TRUE(window_.visible);
  // Clicking the icon of an open panel first takes the focus, which hides the panel, and then
  // delivers the click. Without the recorded hide time that click would find a hidden panel and
  // open it again.
  panel_.on_panel_focus_changed(false);
  EXPECT_FALSE(window_.visible);
  advance(30ms);
  click();
  EXPECT_FALSE(window_.visible);
  advance(250ms);
  click();
  EXPECT_TRUE(window_.visible);
}

TEST_F(TrayPanelTest, HidingAHiddenPanelRefreshesTheHideTime) {
  click();
  panel_.hide();
  advance(5s);
  // The second hide must move the mark even though the panel is already hidden. With the first
  // mark kept, the click below would come 5.1 seconds after it and open the panel.
  panel_.hide();
  EXPECT_EQ(marks_.panel_hidden_at.read(), now_);
  advance(100ms);
  click();
  EXPECT_FALSE(window_.visible);
}

TEST_F(TrayPanelTest, AHideThatFailsOrFindsNoWindowRecordsNothing) {
  panel_.hide();
  EXPECT_TRUE(window_.calls.empty());
  click();
  // The panel stays on screen when its hide fails. A recorded time would wrongly make the next
  // click look like one that follows a hide.
  window_.failing = {"hide"};
  panel_.on_panel_focus_changed(false);
  EXPECT_FALSE(marks_.panel_hidden_at.read());
}

TEST_F(TrayPanelTest, AVisibilityThatCannotBeReadCountsAsHidden) {
  // The window already exists, so the failed query is the first thing the click meets. It opens
  // the panel and logs no error.
  window_.created = true;
  window_.failing = {"is_visible"};
  ::tolvo::testing::LogWatch log;
  click();
  EXPECT_TRUE(window_.visible);
  EXPECT_TRUE(tray_errors(log).empty());
}

TEST_F(TrayPanelTest, ThePhysicalIconRectangleIsDividedByTheMainDisplaysScale) {
  struct Case {
    std::optional<double> main_scale;
    LogicalRect anchor;
  };
  // A missing or zero scale is read as 1. Each case has its own window and marks, because a second
  // click on a shared panel would close it.
  for (const auto& c :
       {Case{2.0, {500, 10, 0, 0}}, Case{std::nullopt, {1000, 20, 0, 0}}, Case{0.0, {1000, 20, 0, 0}}}) {
    PanelMarks marks;
    FakePanelWindow window;
    displays_.main_scale = c.main_scale;
    TrayPanel panel(window, displays_, marks, [this] { return now_; });
    panel.on_tray_icon_event(click_at(1000, 20));
    EXPECT_EQ(marks.tray_anchor.read(), c.anchor) << c.main_scale.value_or(-1);
  }
  // A rectangle already in points keeps its numbers even though the main display's scale is 2.
  TrayEvent logical = click_at(1000, 20);
  logical.icon.units = IconRect::Units::logical;
  displays_.main_scale = 2;
  panel_.on_tray_icon_event(logical);
  EXPECT_EQ(marks_.tray_anchor.read(), (LogicalRect{1000, 20, 0, 0}));
}

TEST_F(TrayPanelTest, ThePanelsHeightComesFromItsPageInItsOwnScale) {
  // An icon at the bottom, so the panel's height decides where its top goes.
  struct Case {
    std::optional<double> inner_pixels;
    std::optional<double> own_scale;
    double expected_height;
  };
  // At scale 2 the icon's y of 2100 is 1050 points on a screen 1080 points high. A page of 300
  // pixels gives 300 / 3 = 100 points with its own scale, 300 / 2 = 150 without one, and 104
  // stands in when the page's size is unknown. The first puts the top at 1050 - 100 - 2 = 948.
  displays_.main_scale = 2;
  displays_.monitors = {{0, 0, 3840, 2160, 2}};
  for (const auto& c : {Case{300, 3, 100}, Case{300, std::nullopt, 150}, Case{std::nullopt, 3, 104}}) {
    PanelMarks marks;
    FakePanelWindow window;
    window.inner_pixels = c.inner_pixels;
    window.own_scale = c.own_scale;
    TrayPanel panel(window, displays_, marks, [this] { return now_; });
    panel.on_tray_icon_event(click_at(2000, 2100));
    ASSERT_TRUE(window.position);
    EXPECT_EQ(window.position->y, 1050 - c.expected_height - 2) << c.expected_height;
  }
}

TEST_F(TrayPanelTest, FailuresEndTheClickWithOneErrorRecord) {
  struct Case {
    std::string failing;
    std::optional<std::string> lookup_error;
    std::vector<MonitorArea> monitors;
    std::string message;
    Strings calls;
  };
  const std::vector<MonitorArea> one{{0, 0, 1920, 1080, 1}};
  // The rows follow the order of the steps, and the expected calls end at the step that failed, so
  // nothing later may run. A failed display lookup leaves no call of its own, which is why those
  // rows stop after "is_visible".
  const std::vector<Case> cases{
      {"create", {}, one, "tray panel failed: create refused", {"create"}},
      {"", std::string("the display went away"), one, "tray panel failed: the display went away",
       {"create", "is_visible"}},
      {"", {}, {}, "tray panel failed: no display contains the cursor", {"create", "is_visible"}},
      {"move", {}, one, "tray panel failed: move refused", {"create", "is_visible", "move"}},
      {"show", {}, one, "tray panel failed: show refused", {"create", "is_visible", "move", "show"}},
      {"focus", {}, one, "tray panel failed: focus refused", {"create", "is_visible", "move", "show", "focus"}},
  };
  for (const auto& c : cases) {
    FakePanelWindow window;
    PanelMarks marks;
    window.failing = {c.failing};
    displays_.lookup_error = c.lookup_error;
    displays_.monitors = c.monitors;
    TrayPanel panel(window, displays_, marks, [this] { return now_; });
    ::tolvo::testing::LogWatch log;
    // The click handler returns no result, so the log is where its failure can be seen.
    panel.on_tray_icon_event(click_at(1000, 10));
    EXPECT_EQ(tray_errors(log), Strings{c.message}) << c.failing;
    EXPECT_EQ(window.calls, c.calls) << c.message;
  }
}

TEST_F(TrayPanelTest, ResizeKeepsTheHeightInBoundsAndTheWidthAt220) {
  // With no window yet this is a success, not an error, and it must not create one.
  EXPECT_TRUE(panel_.resize(150)) << "no panel yet: nothing to size";
  EXPECT_TRUE(window_.calls.empty());
  window_.created = true;
  for (const auto& [asked, height] : std::vector<std::pair<double, double>>{{10, 80}, {1000, 560}, {200, 200}}) {
    ASSERT_TRUE(panel_.resize(asked));
    EXPECT_EQ(window_.size, (std::pair<double, double>{220, height}));
  }
  // No click has stored an icon rectangle, so there is nothing to place the panel against.
  EXPECT_FALSE(window_.position) << "before the first click only the size changes";
}

TEST_F(TrayPanelTest, ResizeKeepsAnOpenPanelAtItsIcon) {
  displays_.monitors = {{0, 0, 1920, 1080, 1}};
  click(600, 1070);
  ASSERT_EQ(window_.position, (LogicalPoint{490, 1070 - 104 - 2}));
  // The panel stands above its icon, so growing from 104 to 300 has to raise its top from 964 to
  // 768. Changing the size alone would push its lower edge over the icon.
  ASSERT_TRUE(panel_.resize(300));
  EXPECT_EQ(window_.position, (LogicalPoint{490, 1070 - 300 - 2}));
}

TEST_F(TrayPanelTest, ResizeReportsTheShellsAndTheDisplaysFailures) {
  click();
  window_.failing = {"set_size"};
  // Unlike a click, a resize hands its error back to the caller. The later cases get past set_size
  // and fail while the panel is being placed again.
  EXPECT_EQ(panel_.resize(200).error(), AppError::runtime("set_size refused"));
  window_.failing = {"move"};
  EXPECT_EQ(panel_.resize(200).error(), AppError::runtime("move refused"));
  window_.failing.clear();
  displays_.monitors.clear();
  EXPECT_EQ(panel_.resize(200).error(), AppError(ErrorKind::NoDisplay)) << "the icon's monitor is gone";
}

}  // namespace
}  // namespace tolvo::tray
