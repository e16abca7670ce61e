/*
 * Checks the arithmetic that puts a 220-point-wide panel beside a tray icon, using literal
 * rectangles, so no window or display is needed. The panel is centred on the icon, then held 8
 * points inside the work area. Work areas arrive in device pixels and are divided by their scale,
 * while icons and results are in points.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/tray/panel_placement.hpp"

namespace tolvo::tray {
namespace {

// A 1920 x 1080 screen with a 28-point bar at the top: work area from y 28 to 1080.
constexpr MonitorArea top_bar{0, 28, 1920, 1052, 1};

TEST(PanelPosition, OpensTwoPointsUnderAnIconAtTheTopCentredOnIt) {
  const LogicalRect icon{1000, 4, 20, 20};
  const MonitorArea full{0, 0, 1920, 1080, 1};
  EXPECT_EQ(panel_position(icon, 104, full), (LogicalPoint{1010 - 110, 4 + 20 + 2}));
  EXPECT_EQ(panel_position(icon, 104, top_bar), (LogicalPoint{900, 28 + 8}))
      << "a bar outside the work area: the panel keeps 8 points below the work area's top";
}

TEST(PanelPosition, OpensTwoPointsAboveAnIconInABottomBar) {
  // This work area ends at 1040, above the icon's own top at 1050, so the margin decides the
  // result: 1040 - 150 - 8 = 882.
  const MonitorArea bottom_bar{0, 0, 1920, 1040, 1};
  const LogicalRect icon{600, 1050, 24, 24};
  EXPECT_EQ(panel_position(icon, 150, bottom_bar), (LogicalPoint{612 - 110, 1040 - 150 - 8}))
      << "the preferred 1050 - 150 - 2 = 898 is lowered to stay 8 points above the work area's bottom";
  const MonitorArea whole{0, 0, 1920, 1080, 1};
  EXPECT_EQ(panel_position(icon, 150, whole), (LogicalPoint{502, 1050 - 150 - 2}));
}

TEST(PanelPosition, KeepsEightPointsFromTheSideEdges) {
  struct Case {
    double icon_x;
    double expected_x;
  };
  // The right bound is 1920 - 220 - 8 = 1692. The icon at 1800 has its centre at 1805, so the
  // panel would start at 1695 and is pulled back by 3.
  for (const auto& c : {Case{0, 8}, Case{50, 8}, Case{1910, 1920 - 228}, Case{1800, 1920 - 228}}) {
    EXPECT_EQ(panel_position({c.icon_x, 0, 10, 10}, 104, {0, 0, 1920, 1080, 1}).x, c.expected_x) << c.icon_x;
  }
}

TEST(PanelPosition, UsesTheMonitorsOffsetAndScale) {
  // A second monitor right of the first, at scale 2: its work area is 2560 x 1440 pixels from x 3840.
  const MonitorArea second{3840, 0, 2560, 1440, 2};
  // In points this monitor spans x 1920 to 3200. The icon's centre is 3200, so the wanted 3090 is
  // cut to 2972.
  const LogicalRect icon{1920 + 1275, 0, 10, 20};
  EXPECT_EQ(panel_position(icon, 100, second), (LogicalPoint{1920 + 1280 - 228, 22}));
  const LogicalRect left_edge{1921, 0, 10, 20};
  EXPECT_EQ(panel_position(left_edge, 100, second).x, 1920 + 8);
}

TEST(PanelPosition, StaysOnAWorkAreaTooSmallForThePanel) {
  // The right bound, 100 + 200 - 228 = 72, falls left of the work area itself. The result is then
  // the area's bare corner, without the 8-point margin.
  const MonitorArea tiny{100, 50, 200, 90, 1};
  const auto position = panel_position({150, 60, 10, 10}, 104, tiny);
  EXPECT_EQ(position, (LogicalPoint{100, 50})) << "the left and top edges win when the bounds cross";
}

TEST(PanelPosition, AnUnusableMonitorScaleReadsAsOne) {
  // NaN needs its own case because a plain "less than or equal to zero" test is false for it.
  for (double scale : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(panel_position({500, 0, 10, 10}, 104, {0, 0, 1920, 1080, scale}), (LogicalPoint{395, 12})) << scale;
  }
}

TEST(IconRectInPoints, DividesPhysicalPixelsByTheScaleOnly) {
  const IconRect physical{200, 100, 40, 20, IconRect::Units::physical};
  EXPECT_EQ(icon_rect_in_points(physical, 2), (LogicalRect{100, 50, 20, 10}));
  const IconRect logical{200, 100, 40, 20, IconRect::Units::logical};
  EXPECT_EQ(icon_rect_in_points(logical, 2), (LogicalRect{200, 100, 40, 20}));
  // Dividing by infinity would collapse the rectangle to zero size at the origin.
  for (double unusable : {0.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(icon_rect_in_points(physical, unusable), (LogicalRect{200, 100, 40, 20})) << unusable;
  }
}

TEST(ClampPanelHeight, KeepsTheHeightBetween80And560) {
  EXPECT_EQ(clamp_panel_height(10), 80);
  EXPECT_EQ(clamp_panel_height(-5), 80);
  EXPECT_EQ(clamp_panel_height(1000), 560);
  EXPECT_EQ(clamp_panel_height(123.5), 123.5);
}

}  // namespace
}  // namespace tolvo::tray
