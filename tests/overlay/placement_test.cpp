/*
 * Checks the arithmetic that decides where the overlay window goes, without opening a window. One
 * table feeds anchor_position a work area and a window size in physical pixels, another feeds
 * pixel_coordinate, and the last feeds plan_resize a window frame in physical pixels and expects a
 * size and a move in logical points. The card keeps its place where it can, so the expected move
 * is empty when nothing has to shift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/overlay/placement.hpp"

namespace tolvo::overlay {
namespace {

using config::OverlayPosition;

// The area, the size and the expected corner are all in physical pixels; the scale only enlarges
// the margins that anchor_position adds.
struct AnchorCase {
  OverlayPosition anchor;
  WorkArea area;
  double width, height;
  PhysicalPoint expected;
};

TEST(AnchorPosition, EveryAnchorAtScalesOneTwoAndOneAndAHalf) {
  const WorkArea plain{100, 50, 1920, 1040, 1};
  const WorkArea retina{0, 0, 3840, 2160, 2};
  const WorkArea fractional{0, 0, 2880, 1620, 1.5};
  // The margins are 24 from the sides and the bottom and 8 above the top, times the scale. For
  // bottomRight on the plain area, x is 100 + 1920 - 416 - 24 = 1580 and y is 50 + 1040 - 112 - 24
  // = 954; at scale 1.5 the margins become 36 and 12.
  const std::vector<AnchorCase> cases{
      {OverlayPosition::center, plain, 416, 112, {852, 514}},
      {OverlayPosition::topCenter, plain, 416, 112, {852, 42}},
      {OverlayPosition::bottomCenter, plain, 416, 112, {852, 954}},
      {OverlayPosition::topLeft, plain, 416, 112, {124, 42}},
      {OverlayPosition::topRight, plain, 416, 112, {1580, 42}},
      {OverlayPosition::bottomLeft, plain, 416, 112, {124, 954}},
      {OverlayPosition::bottomRight, plain, 416, 112, {1580, 954}},
      {OverlayPosition::center, retina, 832, 224, {1504, 968}},
      {OverlayPosition::topLeft, retina, 832, 224, {48, -16}},
      {OverlayPosition::bottomRight, retina, 832, 224, {2960, 1888}},
      {OverlayPosition::topRight, fractional, 624, 168, {2220, -12}},
      {OverlayPosition::bottomLeft, fractional, 624, 168, {36, 1416}},
      {OverlayPosition::bottomCenter, fractional, 624, 168, {1128, 1416}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(anchor_position(c.anchor, c.area, c.width, c.height), c.expected)
        << static_cast<int>(c.anchor) << " at scale " << c.area.scale;
  }
}

TEST(PixelCoordinate, RoundsHalvesAwayFromZeroAndClampsToThirtyTwoBits) {
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  // The limits matter because converting a NaN or an out-of-range double to an integer is
  // undefined in C++; here NaN has to give 0.
  const std::vector<std::pair<double, std::int32_t>> cases{
      {2.5, 3},      {-2.5, -3},  {2.49, 2},   {-0.4, 0},   {std::nan(""), 0},
      {1e12, max},   {-1e12, min}, {std::numeric_limits<double>::infinity(), max},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(pixel_coordinate(value), expected) << value;
}

struct ResizeCase {
  std::string_view name;
  CardLayout request;
  WindowFrame frame;
  bool left_was_open;
  OverlayPosition anchor;
  double width, height;
  // Empty means that no move is planned at all.
  std::optional<LogicalPoint> move;
};

TEST(PlanResize, SizesPositionsAndClamps) {
  const MonitorRect screen{0, 0, 1920, 1080};
  const WindowFrame middle{1, {500, 300}, {416, 128}, screen};
  // The height is the request plus 16, kept within 80 to 656, and each open side part adds 370 to
  // the width. Opening the left part moves x back by 370 so that the card itself stays put: 500 -
  // 370 = 130. A bottom anchor holds the lower edge: 900 + 128 - 216 = 812.
  const std::vector<ResizeCase> cases{
      {"short card", {10, false, false}, middle, false, OverlayPosition::topCenter, 416, 80, std::nullopt},
      {"tall card", {1000, false, false}, middle, false, OverlayPosition::topCenter, 416, 656, std::nullopt},
      {"both parts open", {100, true, true}, middle, false, OverlayPosition::topCenter, 1156, 116, LogicalPoint{130, 300}},
      {"left part closes", {100, false, false}, middle, true, OverlayPosition::topCenter, 416, 116, LogicalPoint{870, 300}},
      {"left part stays open", {100, true, false}, middle, true, OverlayPosition::topCenter, 786, 116, std::nullopt},
      {"bottom edge stays", {200, false, false}, {1, {500, 900}, {416, 128}, screen}, false,
       OverlayPosition::bottomLeft, 416, 216, LogicalPoint{500, 812}},
      {"at most 8 above the monitor", {100, false, false}, {1, {500, -30}, {416, 128}, screen}, false,
       OverlayPosition::topCenter, 416, 116, LogicalPoint{500, -8}},
      {"half a point is no move", {100, false, false}, {1, {1504.3, 300}, {416, 128}, screen}, false,
       OverlayPosition::topCenter, 416, 116, std::nullopt},
      {"right edge of the monitor", {100, false, true}, {1, {1400, 300}, {416, 128}, screen}, false, OverlayPosition::topCenter, 786, 116,
       LogicalPoint{1134, 300}},
      {"physical pixels at scale 2", {100, true, false}, {2, {1000, 600}, {832, 256}, MonitorRect{0, 0, 3840, 2160}},
       false, OverlayPosition::topCenter, 786, 116, LogicalPoint{130, 300}},
      {"no monitor, no clamping", {100, true, false}, {1, {5000, 300}, {416, 128}, std::nullopt}, false,
       OverlayPosition::topCenter, 786, 116, LogicalPoint{4630, 300}},
      {"NaN limits leave the value", {100, true, false},
       {1, {5000, 300}, {416, 128}, MonitorRect{0, 0, std::nan(""), std::nan("")}}, false, OverlayPosition::topCenter,
       786, 116, LogicalPoint{4630, 300}},
  };
  for (const auto& c : cases) {
    const auto plan = plan_resize(c.request, c.frame, c.left_was_open, c.anchor);
    EXPECT_EQ(plan.width, c.width) << c.name;
    EXPECT_EQ(plan.height, c.height) << c.name;
    EXPECT_EQ(plan.position, c.move) << c.name;
  }
}

}  // namespace
}  // namespace tolvo::overlay
