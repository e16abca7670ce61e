/*
 * Checks that monitor_at_cursor turns the shell's monitor into a work area in physical pixels and
 * passes the cursor position on unchanged. Its answer is a MonitorArea, NoMonitor or ShellFailure,
 * so a caller can tell an empty answer from a failed query.
 */
#include "src/pipeline/monitor_at_cursor.hpp"

#include <gtest/gtest.h>

namespace tolvo::pipeline {
namespace {

class ScriptedMonitors final : public MonitorQuery {
 public:
  Result<std::optional<ShellMonitor>, std::string> answer = std::optional<ShellMonitor>{};
  double asked_x = -1, asked_y = -1;

  Result<std::optional<ShellMonitor>, std::string> monitor_from_point(double x, double y) override {
    asked_x = x;
    asked_y = y;
    return answer;
  }
};

TEST(MonitorAtCursor, GivesTheWorkAreaInPhysicalPixels) {
  struct Case {
    const char* name;
    ShellMonitor monitor;
    MonitorArea expected;
  };
  // Origin and size are both multiplied by the scale: at scale 2, -1440 becomes -2880, and at
  // scale 1.5, 100 becomes 150.
  const Case cases[] = {
      {"scale 1", {0, 27, 1920, 1053, 1}, {0, 27, 1920, 1053, 1}},
      {"scale 2", {-1440, 0, 1440, 900, 2}, {-2880, 0, 2880, 1800, 2}},
      {"fractional scale is not truncated", {100, 0, 1000, 500, 1.5}, {150, 0, 1500, 750, 1.5}},
  };
  for (const auto& c : cases) {
    ScriptedMonitors shell;
    shell.answer = std::optional<ShellMonitor>(c.monitor);
    const auto found = monitor_at_cursor(shell, 12.5, -3);
    ASSERT_TRUE(std::holds_alternative<MonitorArea>(found)) << c.name;
    EXPECT_EQ(std::get<MonitorArea>(found), c.expected) << c.name;
    EXPECT_EQ(shell.asked_x, 12.5);
    EXPECT_EQ(shell.asked_y, -3);
  }
}

TEST(MonitorAtCursor, NoMonitorAndShellFailureStayApart) {
  ScriptedMonitors shell;
  // The default answer is a success that holds no monitor.
  EXPECT_EQ(monitor_at_cursor(shell, 0, 0), MonitorAtCursor(NoMonitor{}));
  shell.answer = Err(std::string("main loop gone"));
  EXPECT_EQ(monitor_at_cursor(shell, 0, 0), MonitorAtCursor(ShellFailure{"main loop gone"}));
}

}  // namespace
}  // namespace tolvo::pipeline
