#include "platform/shell/recovery/reload_budget.hpp"

#include <gtest/gtest.h>

namespace tolvo::shell {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, AllowsThreeReloadsInAnyMinute) {
  struct Case {
    const char* name;
    std::vector<std::chrono::seconds> deaths;  // since the start
    std::vector<bool> reloads;
  };
  const Case cases[] = {
      {"three quick deaths", {0s, 1s, 2s}, {true, true, true}},
      {"the fourth within the minute", {0s, 1s, 2s, 59s}, {true, true, true, false}},
      {"the fourth after the first left the minute", {0s, 1s, 2s, 60s}, {true, true, true, true}},
      {"spread out", {0s, 40s, 80s, 120s, 160s}, {true, true, true, true, true}},
      {"refused deaths do not count", {0s, 1s, 2s, 3s, 4s, 61s, 62s}, {true, true, true, false, false, true, true}},
  };
  for (const auto& c : cases) {
    ReloadBudget budget;
    const auto start = ReloadBudget::Clock::time_point{} + 1h;
    for (std::size_t i = 0; i < c.deaths.size(); ++i) {
      EXPECT_EQ(budget.allow_reload(start + c.deaths[i]), c.reloads[i]) << c.name << ", death " << i + 1;
    }
  }
}

}  // namespace
}  // namespace tolvo::shell
