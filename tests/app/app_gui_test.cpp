// The real program under Xvfb: its main window, its pages, the command round trip, the single instance,
// closing and quitting.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <thread>

#include "src/config/settings.hpp"
#include "tests/app/app_process.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::testing {
namespace {

struct XWindow {
  std::string id;
  int width = 0, height = 0, x = 0, y = 0;
};

// The top-level X window titled "Tolvo Dunmo", from the root window's tree: the largest, since the tray
// panel carries the same title.
std::optional<XWindow> find_main_x_window(const std::string& display) {
  const auto tree = run_text("DISPLAY=" + display + " xwininfo -root -tree");
  if (!tree) return std::nullopt;
  const std::regex line(R"re((0x[0-9a-f]+) "Tolvo Dunmo": .* (\d+)x(\d+)[+-]-?\d+[+-]-?\d+ +([+-]-?\d+)([+-]-?\d+))re");
  std::optional<XWindow> largest;
  for (std::sregex_iterator it(tree->begin(), tree->end(), line), end; it != end; ++it) {
    const auto& match = *it;
    XWindow found{match[1], std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[5])};
    if (!largest || found.width * found.height > largest->width * largest->height) largest = found;
  }
  return largest;
}

// The colour of one pixel of a screenshot, as ImageMagick names it ("#0A0A0A").
std::optional<std::string> pixel_colour(const std::string& image, int x, int y) {
  const auto text = run_text("convert '" + image + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " txt:-");
  if (!text) return std::nullopt;
  std::smatch match;
  if (!std::regex_search(*text, match, std::regex(R"((#[0-9A-F]{6}))"))) return std::nullopt;
  return match[1];
}

std::optional<int> root_dimension(const std::string& display, const std::string& name) {
  const auto info = run_text("DISPLAY=" + display + " xwininfo -root");
  if (!info) return std::nullopt;
  std::smatch match;
  if (!std::regex_search(*info, match, std::regex("  " + name + R"(: (\d+))"))) return std::nullopt;
  return std::stoi(match[1]);
}

class AppGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run_text("command -v xwininfo")) GTEST_SKIP() << "needs xwininfo (x11-utils)";
    if (display_.name().empty()) GTEST_SKIP() << "needs Xvfb (xvfb)";
  }
  VirtualDisplay display_;
  AppHome home_{display_.name()};
};

TEST_F(AppGuiTest, MainWindowShowsThePagesCentredAndAnswersCommands) {
  AppProcess app(home_);
  ASSERT_TRUE(app.wait_until_ready()) << "the program did not come up";

  const auto main = app.window();
  ASSERT_TRUE(main);
  EXPECT_TRUE((*main)["visible"].get<bool>());
  EXPECT_EQ((*main)["url"], "tolvo-app://localhost/index.html");
  EXPECT_EQ((*main)["width"], 1360);
  EXPECT_EQ((*main)["height"], 860);

  const auto x_window = find_main_x_window(display_.name());
  ASSERT_TRUE(x_window) << "no X window titled Tolvo Dunmo";
  const auto map_state = run_text("DISPLAY=" + display_.name() + " xwininfo -id " + x_window->id);
  ASSERT_TRUE(map_state);
  EXPECT_NE(map_state->find("Map State: IsViewable"), std::string::npos);
  const auto root_width = root_dimension(display_.name(), "Width");
  const auto root_height = root_dimension(display_.name(), "Height");
  ASSERT_TRUE(root_width && root_height);
  EXPECT_NEAR(x_window->x + x_window->width / 2.0, *root_width / 2.0, 1.0);
  EXPECT_NEAR(x_window->y + x_window->height / 2.0, *root_height / 2.0, 1.0);

  std::filesystem::create_directories(TOLVO_TEST_ARTIFACTS);
  const std::string shot = std::string(TOLVO_TEST_ARTIFACTS) + "/app-main-window.png";
  EXPECT_TRUE(run_text("DISPLAY=" + display_.name() + " import -window root '" + shot + "'")) << "screenshot";
  // The frame GTK keeps around the page as resize edges has the page's colour, not the theme's light one.
  const int middle = x_window->y + x_window->height / 2;
  EXPECT_EQ(pixel_colour(shot, x_window->x, middle), "#0A0A0A") << "left edge of the main window";
  EXPECT_EQ(pixel_colour(shot, x_window->x + x_window->width - 1, middle), "#0A0A0A") << "right edge of the main window";

  const auto snapshot = app.invoke("snapshot");
  ASSERT_TRUE(snapshot);
  ASSERT_TRUE((*snapshot)["ok"].get<bool>()) << snapshot->dump();
  EXPECT_EQ((*snapshot)["value"]["version"], "1.0.11");
  // The main page starts the Discord presence as it loads; this world has no Discord to reach.
  const auto& presence = (*snapshot)["value"]["presence"];
  const json::Value expected[] = {json::Value{{"status", "off"}, {"detail", nullptr}},
                                   json::Value{{"status", "connecting"}, {"detail", nullptr}},
                                   json::Value{{"status", "unavailable"}, {"detail", "Discord isn't open"}}};
  EXPECT_NE(std::find(std::begin(expected), std::end(expected), presence), std::end(expected)) << presence.dump();
  EXPECT_FALSE((*snapshot)["value"]["displays"].empty());

  // A name the allowlist does not know arrives as "blocked".
  const auto unknown = app.invoke("Snapshot");
  ASSERT_TRUE(unknown);
  EXPECT_EQ((*unknown)["error"], "Command blocked not found");

  app.invoke("quit_app");
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(15)), 0);
}

// A first instance whose main window was closed to the tray (closeToTray is on by default), as a second
// launch finds it; the second must end at once and bring the first's main window back.
class SecondLaunchTest : public AppGuiTest {
 protected:
  void SetUp() override {
    AppGuiTest::SetUp();
    if (IsSkipped()) return;
    first_.emplace(home_);
    ASSERT_TRUE(first_->wait_until_ready()) << "the program did not come up";
    first_->invoke("plugin:window|close");
  }

  void TearDown() override {
    if (!first_) return;
    first_->invoke("quit_app");
    EXPECT_EQ(first_->wait_exit(std::chrono::seconds(15)), 0);
  }

  // The second launch's error output, once it has ended with 0 and the first shows its main window.
  std::string launch_second(const std::string& link) {
    AppProcess second(home_, {link});
    EXPECT_EQ(second.wait_exit(std::chrono::seconds(15)), 0) << second.error_output();
    bool shown = false;
    for (int i = 0; i < 50 && !shown; ++i) {
      const auto state = first_->window();
      shown = state && (*state)["visible"].get<bool>();
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown) << "the first instance did not show main";
    return second.error_output();
  }

  std::optional<AppProcess> first_;
};

TEST_F(SecondLaunchTest, HandsItsLinkToTheFirstAndEnds) {
  const auto hidden = first_->window();
  ASSERT_TRUE(hidden);
  EXPECT_TRUE((*hidden)["exists"].get<bool>());
  EXPECT_FALSE((*hidden)["visible"].get<bool>());

  launch_second("tolvo://auth?ticket=x");
  const auto link = first_->invoke("plugin:deep-link|get_current");
  ASSERT_TRUE(link);
  EXPECT_EQ((*link)["value"], json::Value::array({"tolvo://auth?ticket=x"})) << link->dump();
}

// The reproduction of a sign-in link too long to hand on: the running instance still shows, and says why
// the link went missing.
TEST_F(SecondLaunchTest, WithALinkTooLongToPassOnShowsTheFirstAndEnds) {
  EXPECT_EQ(launch_second("tolvo://auth?ticket=" + std::string(8200, 'A')), "");
  const auto link = first_->invoke("plugin:deep-link|get_current");
  ASSERT_TRUE(link);
  EXPECT_TRUE((*link)["value"].is_null()) << link->dump();
  const auto log = first_->invoke("diagnostic_log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->dump().find("dropped the deep link of a later launch: it is longer than 4096 characters"),
            std::string::npos)
      << log->dump();
}

// The program restarts itself at once to set up its inference threads; ps, top and pgrep still know it by
// its own name.
TEST_F(AppGuiTest, TheProgramKeepsItsOwnNameInTheProcessList) {
  AppProcess app(home_);
  ASSERT_TRUE(app.wait_until_ready());
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(app.pid()) + "/comm"), name);
  EXPECT_EQ(name, "tolvo-dunmo");
  app.invoke("quit_app");
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(15)), 0);
}

// An instance that took the socket but does not answer (hung, or still starting in an older version):
// the new launch must not run beside it, where the two would overwrite each other's files.
TEST_F(AppGuiTest, ALaunchThatGetsNoAnswerFromALiveInstanceEndsWithAMessage) {
  const auto socket_path = home_.root() / "runtime" / "app.tolvo.dunmo.instance";
  const int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(hung, 4), 0);

  AppProcess second(home_, {"tolvo://auth?ticket=x"});
  EXPECT_EQ(second.wait_exit(std::chrono::seconds(15)), 1);
  EXPECT_NE(second.error_output().find("cannot make sure that it runs only once, so this launch ends: "
                                       "the running instance did not take the launch"),
            std::string::npos)
      << second.error_output();
  EXPECT_FALSE(std::filesystem::exists(home_.data_dir())) << "it read and wrote none of the user's files";
  ::close(hung);
}

// Through the program's own wiring: update_settings reaches the overlay the capture opened.
TEST_F(AppGuiTest, TurningCapturesOffClosesTheOverlay) {
  auto settings = config::default_settings();
  settings.behaviour.dismiss_after_ms = 0;  // the card stays until something closes it
  write_file(home_.data_dir() / "settings.json", config::serialize_settings_pretty(settings));
  AppProcess app(home_);
  ASSERT_TRUE(app.wait_until_ready());

  const auto overlay_visible = [&app](bool wanted) {
    for (int i = 0; i < 100; ++i) {
      const auto state = app.window("overlay");
      if (state && (*state)["visible"].get<bool>() == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  const auto captured = app.invoke("run_capture");
  ASSERT_TRUE(captured && (*captured)["ok"].get<bool>()) << (captured ? captured->dump() : "no answer");
  ASSERT_TRUE(overlay_visible(true)) << "the capture did not open the overlay";

  settings.behaviour.capture_enabled = false;
  const auto updated = app.invoke("update_settings", {{"settings", json::Value::parse(config::serialize_settings(settings))}});
  ASSERT_TRUE(updated && (*updated)["ok"].get<bool>()) << (updated ? updated->dump() : "no answer");
  EXPECT_TRUE(overlay_visible(false)) << "the overlay stayed up";

  app.invoke("quit_app");
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(15)), 0);
}

TEST_F(AppGuiTest, ClosingMainWithoutCloseToTrayEndsTheProgram) {
  auto settings = config::default_settings();
  settings.behaviour.close_to_tray = false;
  write_file(home_.data_dir() / "settings.json", config::serialize_settings_pretty(settings));
  AppProcess app(home_);
  ASSERT_TRUE(app.wait_until_ready());
  app.invoke("plugin:window|close");
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(15)), 0);
}

}  // namespace
}  // namespace tolvo::testing
