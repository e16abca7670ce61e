// The program users run has none of the test build's hooks: it reads none of their variables and opens no
// control channel. The test build beside it shows that each check can tell the two apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "tests/app/app_process.hpp"

namespace tolvo::testing {
namespace {

struct Build {
  const char* name;
  std::filesystem::path program;
  bool has_hooks;

  friend void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }
};

std::vector<Build> builds() {
  return {{"test build", TOLVO_APP_BINARY, true}, {"shipped build", TOLVO_SHIPPED_APP, false}};
}

// What only a test build may name: the replacement update key, the HTTPS routing to loopback and its CA, the
// pages' loads routed there too, the game narrowed to one process name, and the control channel's replies.
const std::vector<std::string> hook_markers{"TOLVO_TEST_UPDATE_PUBKEY",   "TOLVO_TEST_HTTP_PORT",
                                            "TOLVO_TEST_HTTP_CA",         "the test service's certificate",
                                            "TOLVO_TEST_GAME_PROCESS",    "tolvo-test-reply "};

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool main_window_viewable(const std::string& display) {
  const auto tree = run_text("DISPLAY=" + display + " xwininfo -root -tree");
  if (!tree || tree->find("\"Tolvo Dunmo\"") == std::string::npos) return false;
  const auto info = run_text("DISPLAY=" + display + " xwininfo -name 'Tolvo Dunmo'");
  return info && info->find("Map State: IsViewable") != std::string::npos;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

class ShippedBuildTest : public ::testing::TestWithParam<Build> {};

TEST_P(ShippedBuildTest, NamesTheTestVariablesOnlyInTheTestBuild) {
  const Build& build = GetParam();
  ASSERT_TRUE(std::filesystem::is_regular_file(build.program))
      << build.program << " is missing: build it with scripts/build.sh release";
  const std::string bytes = file_bytes(build.program);
  for (const auto& marker : hook_markers) {
    EXPECT_EQ(bytes.find(marker) != std::string::npos, build.has_hooks) << build.name << ": " << marker;
  }
}

TEST_P(ShippedBuildTest, OpensTheControlChannelOnlyInTheTestBuild) {
  const Build& build = GetParam();
  ASSERT_TRUE(std::filesystem::is_regular_file(build.program))
      << build.program << " is missing: build it with scripts/build.sh release";
  if (!run_text("command -v xwininfo")) GTEST_SKIP() << "needs xwininfo (x11-utils)";
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "needs Xvfb (xvfb)";
  AppHome home(display.name());
  // Values a test build would act on; the shipped build must start as if they were not there.
  home.add_environment("TOLVO_TEST_UPDATE_PUBKEY=RWQnot-a-key");
  home.add_environment("TOLVO_TEST_HTTP_PORT=1");
  home.add_environment("TOLVO_TEST_HTTP_CA=" + (home.root() / "no-such-ca.pem").string());

  AppProcess app(home, {}, build.program);
  const auto instance_socket = home.root() / "runtime" / "app.tolvo.dunmo.instance";
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(instance_socket) && main_window_viewable(display.name()); },
                       std::chrono::seconds(60)))
      << build.name << " did not come up";
  // The channel opens before the main loop runs, so by now a test build has it.
  const bool reachable = wait_for([&] { return app.control_reachable(); }, std::chrono::seconds(3));
  EXPECT_EQ(reachable, build.has_hooks) << build.name;

  // Nor under another name of the program's own: the single-instance socket is its only one. (WebKit keeps
  // sockets of its own there too.)
  std::vector<std::string> sockets;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.root() / "runtime")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_socket() && name.starts_with("app.tolvo.dunmo")) sockets.push_back(name);
  }
  std::sort(sockets.begin(), sockets.end());
  std::vector<std::string> expected{"app.tolvo.dunmo.instance"};
  if (build.has_hooks) expected.insert(expected.begin(), "app.tolvo.dunmo.control");
  EXPECT_EQ(sockets, expected) << build.name;
  EXPECT_FALSE(app.wait_exit(std::chrono::milliseconds(0))) << build.name << " ended on its own";
}

INSTANTIATE_TEST_SUITE_P(Builds, ShippedBuildTest, ::testing::ValuesIn(builds()),
                         [](const auto& info) { return info.param.has_hooks ? "TestBuild" : "ShippedBuild"; });

}  // namespace
}  // namespace tolvo::testing
