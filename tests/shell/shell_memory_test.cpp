// The memory marks the program gives its web processes, as WebKit is told them, and how far their scripts
// are compiled.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/gtk/page_memory.hpp"
#include "platform/shell/gtk/page_scripts.hpp"
#include "tests/shell/shell_fixture.hpp"
#include "tests/support/process_tree.hpp"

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

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// WebKit's web processes under this one.
std::set<pid_t> our_web_processes() {
  std::set<pid_t> found;
  for (pid_t pid : process_tree::descendants_of(::getpid())) {
    if (process_tree::executable_name(pid) == "WebKitWebProcess") found.insert(pid);
  }
  return found;
}

// The setting goes in before the shell starts, as the program does it, so every web process this test sees
// start was started with it (WebKit may start one of its own as soon as the shell is made).
class PageScripts : public ShellTest {
 protected:
  void SetUp() override {
    earlier_ = our_web_processes();
    withheld_ = leave_page_scripts_unoptimized();
    ShellTest::SetUp();
  }
  std::set<pid_t> earlier_;
  std::vector<std::string> withheld_;
};

TEST_F(PageScripts, WebProcessesStartedAfterwardsLeaveOutTheOptimizingCompiler) {
  EXPECT_EQ(withheld_, std::vector<std::string>{"JSC_useDFGJIT"});
  open("first");

  std::vector<pid_t> started;
  for (pid_t pid : our_web_processes()) {
    if (!earlier_.contains(pid)) started.push_back(pid);
  }
  ASSERT_FALSE(started.empty()) << "the window's web process was not found";
  for (pid_t pid : started) {
    const std::string environment = '\0' + read_whole("/proc/" + std::to_string(pid) + "/environ");
    EXPECT_NE(environment.find(std::string("\0JSC_useDFGJIT=false\0", 21)), std::string::npos)
        << "web process " << pid << " starts with the optimizing compiler";
  }
}

}  // namespace
}  // namespace tolvo::shell::testing
