// Moving a window by its page: taps whose press and release reach the X server together (a touchpad tap),
// a double tap, and a press that is held. On an X server of its own with openbox, since a window-manager
// move grabs the pointer of the whole display.
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include "tests/shell/shell_fixture.hpp"
#include "tests/x11/support/private_display.hpp"
#include "tests/x11/support/xtest_input.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

xtest::PrivateDisplay* display = nullptr;

class PrivateDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<xtest::PrivateDisplay>(xtest::PrivateDisplay::Options{true, 1280, 800, 24});
    if (display_->name().empty()) return;
    ::setenv("DISPLAY", display_->name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    display = display_.get();
  }
  void TearDown() override {
    display = nullptr;
    display_.reset();
  }

 private:
  std::unique_ptr<xtest::PrivateDisplay> display_;
};

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop);

// The page's bar moves the window on a primary press and maximizes it on a double click, as the title
// bar and the overlay card do; it counts the moves the shell has answered.
constexpr const char* drag_bar =
    "window.movesAnswered = 0; const bar = document.querySelector('.bar');"
    "bar.addEventListener('mousedown', (event) => { if (event.buttons !== 1 || event.detail > 1) return;"
    "  window.__TOLVO_SHELL__.invoke('plugin:window|start_dragging').finally(() => { window.movesAnswered += 1; }); });"
    "bar.addEventListener('dblclick', () => window.__TOLVO_SHELL__.invoke('plugin:window|toggle_maximize'));"
    "return true;";

class Drag : public ShellTest {
 protected:
  void SetUp() override {
    if (!display) GTEST_SKIP() << "no private X server with a window manager";
    ShellTest::SetUp();
    auto input = xtest::InputDriver::open(display->name().c_str());
    ASSERT_TRUE(input) << input.error();
    input_ = std::make_unique<xtest::InputDriver>(std::move(*input));
    WindowOptions options;
    options.label = "main";
    options.size = {600, 400};
    options.decorated = false;
    options.position = Point{100, 100};
    window_ = &open(options);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_->gtk_window())) != 0; }));
    pump_for(300ms);
    ASSERT_EQ(eval(*window_, drag_bar), "true");
  }

  Point origin() const {
    Point at;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window_->gtk_window())), &at.x, &at.y);
    return at;
  }
  // A point on the page's bar, in root coordinates.
  Point on_bar() const { return {origin().x + 300, origin().y + 24}; }
  int moves_answered() { return std::stoi(eval(*window_, "return window.movesAnswered;")); }

  std::unique_ptr<xtest::InputDriver> input_;
  Window* window_ = nullptr;
};

TEST_F(Drag, ATapOnTheBarLeavesTheWindowWhereItIs) {
  const Point before = origin();
  ASSERT_TRUE(input_->click(on_bar().x, on_bar().y));
  ASSERT_TRUE(pump_until([&] { return moves_answered() == 1; }, 10s));
  // A move begun after the release would carry the window along with the pointer now.
  ASSERT_TRUE(input_->move_pointer(before.x + 500, before.y + 300));
  pump_for(1s);
  EXPECT_EQ(origin().x, before.x);
  EXPECT_EQ(origin().y, before.y);
}

TEST_F(Drag, APressHeldOnTheBarMovesTheWindowWithThePointer) {
  const Point before = origin();
  const Point bar = on_bar();
  ASSERT_TRUE(input_->move_pointer(bar.x, bar.y));
  ASSERT_TRUE(input_->button_down(1));
  ASSERT_TRUE(pump_until([&] { return moves_answered() == 1; }, 10s));
  pump_for(300ms);  // the window manager takes the pointer
  for (int step = 1; step <= 10; ++step) {
    ASSERT_TRUE(input_->move_pointer(bar.x + 20 * step, bar.y + 10 * step));
    pump_for(30ms);
  }
  ASSERT_TRUE(input_->button_up(1));
  EXPECT_TRUE(pump_until([&] { return origin().x == before.x + 200 && origin().y == before.y + 100; }, 5s))
      << origin().x << ", " << origin().y;
}

}  // namespace
}  // namespace tolvo::shell::testing
