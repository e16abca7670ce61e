// The front-most application as the focus watcher asks for it, under a window manager on a display of
// this test's own: the game in a child process, this program's main window, and its other windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "src/lib/focus_bindings.hpp"
#include "tests/shell/shell_fixture.hpp"
#include "tests/x11/support/child_process.hpp"
#include "tests/x11/support/private_display.hpp"

namespace tolvo {
namespace {

using shell::testing::pump_until;

class FocusBindingsGui : public shell::testing::ShellTest {
 protected:
  // GTK opens its display once per process, so the display is the suite's.
  static void SetUpTestSuite() {
    display_ = new xtest::PrivateDisplay({.window_manager = true});
    if (!display_->name().empty()) setenv("DISPLAY", display_->name().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(display_->name().empty()) << display_->error();
    ShellTest::SetUp();
    main_ = std::make_unique<MainThread>(*app_);
    queries_ = std::make_unique<X11FrontmostQueries>(*main_);
  }
  void TearDown() override {
    queries_.reset();
    main_.reset();
    ShellTest::TearDown();
  }

  bool front_becomes(focus::FrontmostKind kind) {
    return pump_until([&] { return focus::probe_frontmost(*queries_) == kind; }, std::chrono::seconds(20));
  }

  static xtest::PrivateDisplay* display_;
  std::unique_ptr<MainThread> main_;
  std::unique_ptr<X11FrontmostQueries> queries_;
};

xtest::PrivateDisplay* FocusBindingsGui::display_ = nullptr;

TEST_F(FocusBindingsGui, TellsTheGameOurMainWindowAndOurOtherWindowsApart) {
  xtest::ChildProcess game({TOLVO_TEST_GAME, "--geometry", "400x300+100+100", "--name", "someone@100,60"},
                           {"DISPLAY=" + display_->name()});
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.read_line(std::chrono::seconds(30)).has_value()) << "the game printed nothing";
  EXPECT_TRUE(front_becomes(focus::FrontmostKind::Roblox));

  shell::Window& main = open("main");
  main.focus();
  ASSERT_TRUE(pump_until([&] { return main.is_focused(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(front_becomes(focus::FrontmostKind::Other)) << "our main window counts as another application";

  shell::Window& panel = open("panel");
  panel.focus();
  ASSERT_TRUE(pump_until([&] { return panel.is_focused(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(front_becomes(focus::FrontmostKind::ThisApp));
}

}  // namespace
}  // namespace tolvo
