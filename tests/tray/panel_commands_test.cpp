/*
 * Sends the panel commands through the command fixture to a real TrayPanel that works on a fake
 * window and fake displays. The tests compare the answer a caller would see with the state left in
 * the window.
 */
#include <limits>

#include "tests/lib/command_fixture.hpp"
#include "tests/tray/fake_panel.hpp"

namespace tolvo::tray {
namespace {

class PanelCommandsTest : public ::tolvo::testing::CommandTest {
 protected:
  PanelCommandsTest() {
    // The commands act on an existing window, so the fake starts as already created.
    window_.created = true;
    context_.tray_panel = &panel_;
  }

  testing::FakePanelWindow window_;
  testing::FakeDisplays displays_;
  PanelMarks marks_;
  TrayPanel panel_{window_, displays_, marks_};
};

TEST_F(PanelCommandsTest, ResizePanelSizesThePanelWithinItsBounds) {
  // 10 is raised to 80, 1000 is cut to 560 and 96.5 passes unrounded; the width stays 220.
  for (const auto& [asked, height] : std::vector<std::pair<double, double>>{{10, 80}, {1000, 560}, {96.5, 96.5}}) {
    EXPECT_EQ(call("resize_panel", {{"height", asked}}).resolved, "null") << asked;
    EXPECT_EQ(window_.size, (std::pair<double, double>{220, height}));
  }
}

TEST_F(PanelCommandsTest, ResizePanelRefusesANonFiniteHeightAndReportsFailures) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(call("resize_panel", {{"height", bad}}).rejected, "Something went wrong. Try again. (E_RUNTIME)") << bad;
  }
  // The bad heights must be refused before the window is touched.
  EXPECT_FALSE(window_.size);

  // The click gives the panel an icon position while a monitor still exists; the resize then finds
  // none there.
  panel_.on_tray_icon_event({TrayEvent::Kind::click, TrayEvent::Button::left, TrayEvent::ButtonState::up,
                             {100, 5, 20, 20, IconRect::Units::physical}});
  displays_.monitors.clear();
  EXPECT_EQ(call("resize_panel", {{"height", 120}}).rejected,
            "Move your cursor onto a screen and try again. (E_DISPLAY)");
}

TEST_F(PanelCommandsTest, HidePanelHidesAndAnswersNull) {
  window_.visible = true;
  const auto outcome = call("hide_panel");
  EXPECT_EQ(outcome.resolved, "null");
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_FALSE(window_.visible);
  // Hiding also has to record its moment in the shared marks.
  EXPECT_TRUE(marks_.panel_hidden_at.read());
}

}  // namespace
}  // namespace tolvo::tray
