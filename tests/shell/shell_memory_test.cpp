// The memory marks the program gives its web processes, as WebKit is told them.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "platform/shell/gtk/page_memory.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

TEST(PageMemoryMarks, MustRiseAndBePolledAtAll) {
  const PageMemoryMarks out_of_order[] = {
      {.caches_above_mb = 0, .everything_above_mb = 16, .every = 1s},
      {.caches_above_mb = 16, .everything_above_mb = 16, .every = 1s},
      {.caches_above_mb = 24, .everything_above_mb = 16, .every = 1s},
      {.caches_above_mb = 8, .everything_above_mb = 16, .every = 0s},
  };
  for (const auto& marks : out_of_order) {
    EXPECT_FALSE(memory_pressure_settings(marks).ok()) << marks.caches_above_mb << " / " << marks.everything_above_mb;
  }
}

TEST(PageMemoryMarks, BecomeWebKitsThresholdsAndNeverKillAPage) {
  auto settings = memory_pressure_settings({.caches_above_mb = 24, .everything_above_mb = 256, .every = 10s});
  ASSERT_TRUE(settings.ok()) << settings.error();
  WebKitMemoryPressureSettings* made = settings->get();
  const double limit = webkit_memory_pressure_settings_get_memory_limit(made);
  EXPECT_NEAR(limit * webkit_memory_pressure_settings_get_conservative_threshold(made), 24.0, 1e-9);
  EXPECT_NEAR(limit * webkit_memory_pressure_settings_get_strict_threshold(made), 256.0, 1e-9);
  EXPECT_EQ(webkit_memory_pressure_settings_get_kill_threshold(made), 0.0);
  EXPECT_EQ(webkit_memory_pressure_settings_get_poll_interval(made), 10.0);
}

}  // namespace
}  // namespace tolvo::shell::testing
