/*
 * Pins down when detected boxes are joined into one and when they stay apart. Tables of cases
 * cover plain overlap and overlap after crop padding, and separate tests cover joins that lead to
 * further joins and coordinates near the 32-bit limit. Results are compared as whole vectors, so
 * the order of the boxes matters as well as their sizes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/ocr/paddle/split_boxes.hpp"

namespace tolvo::ocr::paddle {
namespace {

struct JoinCase {
  // Printed when the case fails, since the loop gives no other hint of which one it was.
  const char* what;
  std::vector<TextBox> boxes;
  std::vector<TextBox> joined;
};

TEST(JoinSplitBoxes, OverlappingPiecesOnOneLineBecomeOneBox) {
  const JoinCase cases[] = {
      {"a name split at its \"_\": the grown boxes overlap by 0.4 of their height",
       {{10, 20, 60, 25}, {60, 21, 70, 24}}, {{10, 20, 120, 25}}},
      {"the union takes the place of the first piece, other boxes keep their order",
       {{5, 70, 40, 20}, {100, 20, 50, 25}, {200, 70, 40, 20}, {60, 21, 45, 24}}, {{5, 70, 40, 20}, {60, 20, 90, 25}, {200, 70, 40, 20}}},
      {"three pieces in a chain", {{0, 0, 30, 20}, {25, 1, 30, 20}, {50, 0, 30, 20}}, {{0, 0, 80, 21}}},
      {"one box inside another", {{10, 10, 100, 30}, {40, 15, 20, 20}}, {{10, 10, 100, 30}}},
      {"boxes that touch without overlapping stay apart (the candidates join them)",
       {{10, 20, 50, 24}, {60, 20, 50, 24}}, {{10, 20, 50, 24}, {60, 20, 50, 24}}},
      {"a gap stays a gap", {{10, 20, 50, 24}, {66, 20, 50, 24}}, {{10, 20, 50, 24}, {66, 20, 50, 24}}},
      {"overlapping columns on two lines stay apart", {{10, 10, 80, 24}, {20, 32, 80, 24}}, {{10, 10, 80, 24}, {20, 32, 80, 24}}},
      {"a small box over a taller one's top edge is on another line", {{50, 0, 30, 10}, {10, 8, 100, 30}},
       {{50, 0, 30, 10}, {10, 8, 100, 30}}},
      {"nothing to join", {}, {}},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(join_split_boxes(c.boxes), c.joined) << c.what;
}

// Read with a 2-pixel crop padding, boxes up to 3 pixels apart take in a piece of each other's letters.
TEST(JoinSplitBoxes, BoxesWhoseCropsOverlapAreOneText) {
  // With padding 2, a box ending at 60 is cropped to 62. A neighbour at 63 is cropped from 61 and
  // overlaps; one at 64 is cropped from 62 and only touches.
  const JoinCase cases[] = {
      {"boxes that touch", {{10, 20, 50, 24}, {60, 20, 50, 24}}, {{10, 20, 100, 24}}},
      {"boxes 3 pixels apart", {{10, 20, 50, 24}, {63, 21, 50, 23}}, {{10, 20, 103, 24}}},
      {"boxes 3 pixels apart, the later one first", {{63, 21, 50, 23}, {10, 20, 50, 24}}, {{10, 20, 103, 24}}},
      {"boxes 4 pixels apart: their crops only touch", {{10, 20, 50, 24}, {64, 20, 50, 24}},
       {{10, 20, 50, 24}, {64, 20, 50, 24}}},
      {"close boxes on two lines", {{10, 10, 50, 24}, {61, 40, 50, 24}}, {{10, 10, 50, 24}, {61, 40, 50, 24}}},
  };
  // The padding decides whether boxes join but is not part of the result: 10 to 113 gives width
  // 103.
  for (const JoinCase& c : cases) EXPECT_EQ(join_split_boxes(c.boxes, 2), c.joined) << c.what;
}

TEST(JoinSplitBoxes, AJoinedBoxMeetsBoxesNeitherPieceMet) {
  // The first box lies beside the second piece's columns but off its line, and past the first piece's end;
  // the union of the two pieces is taller and has it on its line.
  const std::vector<TextBox> boxes{{60, 0, 30, 8}, {0, 0, 40, 20}, {30, 10, 40, 20}};
  // The second and third boxes join to {0, 0, 70, 30}, which now overlaps the first at columns 60
  // to 70 and rows 0 to 8. A single pass over the original pairs would miss this.
  EXPECT_EQ(join_split_boxes(boxes), (std::vector<TextBox>{{0, 0, 90, 30}}));
}

TEST(JoinSplitBoxes, BoxesAtTheFarEdgeOfTheCoordinateRangeDoNotWrap) {
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  // The first box ends at top - 30 and the second starts at top - 20, a gap of 10; the second ends
  // exactly at the largest value.
  const std::vector<TextBox> apart{{top - 100, 5, 70, 20}, {top - 20, 5, 20, 20}};
  EXPECT_EQ(join_split_boxes(apart), apart);
  // The last two overlap by 5 columns and join into the second box of `apart`, whose right edge
  // must come out as `top`, not wrapped.
  EXPECT_EQ(join_split_boxes({{top - 100, 5, 70, 20}, {top - 20, 5, 10, 20}, {top - 15, 5, 15, 20}}), apart);
}

}  // namespace
}  // namespace tolvo::ocr::paddle
