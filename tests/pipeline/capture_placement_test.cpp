// Where captures open the overlay: the capture job's placement and the card's own resize, over the real
// overlay controller and a window in memory, capture after capture.
#include <gtest/gtest.h>

#include "src/overlay/overlay_controller.hpp"
#include "src/pipeline/run_capture_job.hpp"
#include "src/state/app_state.hpp"
#include "tests/overlay/fake_overlay_window.hpp"

namespace tolvo::overlay {
void PrintTo(const PhysicalPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
}  // namespace tolvo::overlay

namespace tolvo::pipeline {
namespace {

using config::OverlayPosition;

class OneMonitor final : public MonitorQuery {
 public:
  explicit OneMonitor(ShellMonitor monitor) : monitor_(monitor) {}
  Result<std::optional<ShellMonitor>, std::string> monitor_from_point(double, double) override { return monitor_; }

 private:
  ShellMonitor monitor_;
};

class NoClipboard final : public Clipboard {
 public:
  Result<void, std::string> write_text(const std::string&) override { return Ok{}; }
};

// The card once the page has drawn a result: 143 points high, so the window grows to 159.
constexpr double card_height = 143;
constexpr double grown_height = card_height + 16;

class CapturePlacement : public ::testing::Test {
 protected:
  CapturePlacement() { overlay::LEFT_PANEL_OPEN = false; }

  // One capture press as the user sees it: the job opens the card, the page grows it around its content.
  void capture(OverlayPosition anchor) {
    auto settings = app_.settings.read();
    settings.behaviour.overlay_position = anchor;
    app_.settings.replace(settings);
    const CaptureJob job{700, 400, ticket_.fetch_add(1) + 1, false};
    JobServices services{app_,    monitors_, controller_, [](std::int32_t, std::int32_t) -> Result<overlay::CaptureResult, AppError> {
                           return Err(AppError(ErrorKind::NoUsername));
                         },
                         clipboard_, [] { return std::nullopt; }, nullptr, nullptr, ticket_};
    run_capture_job(services, job);
    window_.run_posted();
    ASSERT_TRUE(controller_.resize_overlay({card_height, false, false}));
  }

  state::AppState app_{config::default_settings(), config::default_keybinds()};
  OneMonitor monitors_{ShellMonitor{0, 0, 1920, 1080, 1}};
  NoClipboard clipboard_;
  std::atomic<std::uint64_t> ticket_{0};
  testing::FakeOverlayWindow window_;
  testing::ManualDelays delays_;
  overlay::OverlayController controller_{window_, delays_, [this] { return app_.settings.read().behaviour.overlay_position; }};
};

TEST_F(CapturePlacement, EachPositionOpensTheCardAtItsAnchorCaptureAfterCapture) {
  // The window's top-left corner once the card has grown: a bottom anchor keeps the bottom edge 24 above
  // the screen's, the others keep the top edge (8 above the screen for the top row, the opening height's
  // middle for center). A capture while the card shows anchors the grown card, which moves only center.
  struct Case {
    OverlayPosition anchor;
    double x, y, y_while_shown;
  };
  const double bottom = 1080 - 24 - grown_height;
  const double middle = 484;
  const double grown_middle = 461;  // (1080 - 159) / 2, rounded half away from zero
  const Case cases[] = {
      {OverlayPosition::center, 752, middle, grown_middle},   {OverlayPosition::topCenter, 752, -8, -8},
      {OverlayPosition::bottomCenter, 752, bottom, bottom},   {OverlayPosition::topLeft, 24, -8, -8},
      {OverlayPosition::topRight, 1480, -8, -8},              {OverlayPosition::bottomLeft, 24, bottom, bottom},
      {OverlayPosition::bottomRight, 1480, bottom, bottom},
  };
  for (const auto& c : cases) {
    const int anchor = static_cast<int>(c.anchor);
    for (int shown = 0; shown < 5; ++shown) {
      capture(c.anchor);
      EXPECT_EQ(window_.position, (overlay::PhysicalPoint{c.x, c.y})) << "position " << anchor << ", capture " << shown;
      EXPECT_EQ(window_.sizes.back(), std::make_pair(416.0, grown_height)) << "position " << anchor;
      controller_.hide_overlay_now();
    }
    capture(c.anchor);
    for (int again = 0; again < 2; ++again) {
      capture(c.anchor);
      EXPECT_EQ(window_.position, (overlay::PhysicalPoint{c.x, c.y_while_shown})) << "position " << anchor << " while shown";
    }
    controller_.hide_overlay_now();
  }
}

}  // namespace
}  // namespace tolvo::pipeline
