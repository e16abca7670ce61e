// Keyboard focus is one per display, so this runs alone (RUN_SERIAL): another test's window taking the
// focus would look like a fault here.
#include <gtk/gtk.h>

#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

using Focus = ShellTest;

TEST_F(Focus, ChangesReachTheWindowsPage) {
  // Apart from each other and from the pointer, so that no pointer-driven focus gets in the way.
  auto placed = [](const char* label, int x) {
    WindowOptions options;
    options.label = label;
    options.size = {300, 200};
    options.position = Point{x, 10};
    return options;
  };
  GdkDisplay* display = gdk_display_get_default();
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), gdk_display_get_default_screen(display),
                  900, 900);
  Window& main = open(placed("main", 10));
  Window& panel = open(placed("panel", 400));
  eval(main, "window.focusEvents = []; window.__TOLVO_SHELL__.listen('shell://focus-changed', (e) => window.focusEvents.push(e.payload)); return null;");
  std::vector<bool> seen;
  main.on_focus_changed([&](bool focused) { seen.push_back(focused); });
  main.focus();
  if (!pump_until([&] { return main.is_focused(); }, 3s)) {
    GTEST_SKIP() << "this X server gives no keyboard focus without a window manager";
  }
  panel.focus();
  ASSERT_TRUE(pump_until([&] { return !main.is_focused(); }, 3s));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  ASSERT_TRUE(pump_until([&] { return eval(main, "return window.focusEvents.length;") == "2"; }, 3s));
  EXPECT_EQ(eval(main, "return window.focusEvents;"), "[true,false]");
}

}  // namespace
}  // namespace tolvo::shell::testing
