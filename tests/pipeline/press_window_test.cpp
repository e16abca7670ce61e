/*
 * Checks by given time points that PressWindow refuses a press that follows the last accepted one
 * too closely or finds too many accepted ones before it. Refused presses count towards neither
 * limit.
 */
#include "src/pipeline/press_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvo::pipeline {
namespace {

using std::chrono::milliseconds;

struct Press {
  long long at_ms;
  bool accepted;
};

TEST(PressWindow, AcceptsAndRefusesPressesByTheirTiming) {
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  // Eight accepted presses fill the 20 s window. In the third case the press at 0 has left it by
  // 20000, so that press gets in; 20700 finds eight again, and 21000 gets in because the press at
  // 1000 has left.
  const Case cases[] = {
      {"699 ms is too soon, 700 ms is enough", {{0, true}, {699, false}, {700, true}}},
      {"a refused press does not restart the spacing", {{0, true}, {500, false}, {700, true}, {1300, false}, {1400, true}}},
      {"a ninth press within 20 s is refused",
       {{0, true}, {1000, true}, {2000, true}, {3000, true}, {4000, true}, {5000, true}, {6000, true}, {7000, true},
        {8000, false}, {19999, false}, {20000, true}, {20700, false}, {21000, true}}},
      {"after a quiet 20 s the window is empty", {{0, true}, {20000, true}, {20699, false}}},
  };
  for (const auto& c : cases) {
    PressWindow window;
    const auto start = PressWindow::Clock::time_point{} + std::chrono::hours(1);
    for (const auto& press : c.presses) {
      EXPECT_EQ(window.admit(start + milliseconds(press.at_ms)), press.accepted) << c.name << " at " << press.at_ms;
    }
  }
}

TEST(PressWindow, AClockThatWentBackRefusesUntilItPassesTheNewestPress) {
  PressWindow window;
  const auto start = PressWindow::Clock::time_point{} + std::chrono::hours(1);
  ASSERT_TRUE(window.admit(start));
  EXPECT_FALSE(window.admit(start - milliseconds(5000)));
  EXPECT_TRUE(window.admit(start + milliseconds(700)));
}

}  // namespace
}  // namespace tolvo::pipeline
