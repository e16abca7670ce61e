// The overlay window made through the desktop shell: its hints on X11, and window work asked from a
// worker thread going through the main loop.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/x11/window_properties.hpp"
#include "src/lib/overlay_bindings.hpp"
#include "tests/overlay/fake_overlay_window.hpp"
#include "tests/shell/shell_fixture.hpp"

// Last: Xlib's macros would clash with names above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

namespace tolvo {
namespace {

using namespace std::chrono_literals;
using shell::testing::pump_for;
using shell::testing::pump_until;

// Reads the window's state hints as atoms and turns them into names. A property that is not set
// gives an empty set. The window needs its native counterpart already, so call this after it has
// been shown.
std::set<std::string> net_wm_state(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  Display* display = GDK_WINDOW_XDISPLAY(native);
  std::set<std::string> names;
  const auto atoms = x11::read_values(display, GDK_WINDOW_XID(native), "_NET_WM_STATE");
  for (unsigned long atom : atoms.value_or(std::vector<unsigned long>{})) {
    if (char* name = XGetAtomName(display, atom)) {
      names.insert(name);
      // XGetAtomName hands over memory the caller must free; the set already holds its own copy.
      XFree(name);
    }
  }
  return names;
}

// The X input focus itself: with no window manager the focus may follow the pointer, which other tests on
// the same display move, so GTK's "has focus" can turn true without the window ever asking for it.
bool holds_input_focus(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  Window focus = None;
  int revert = 0;
  // X may also answer None or PointerRoot, which are not the id of a window and so compare as
  // unfocused.
  XGetInputFocus(GDK_WINDOW_XDISPLAY(native), &focus, &revert);
  return focus == GDK_WINDOW_XID(native);
}

bool on_every_desktop(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  const auto desktop = x11::read_values(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), "_NET_WM_DESKTOP");
  // The window manager convention marks "all desktops" with 0xFFFFFFFF. Xlib delivers 32-bit
  // properties as unsigned long, which can be 64 bits wide, so only the low 32 bits are compared.
  return desktop && desktop->size() == 1 && ((*desktop)[0] & 0xFFFFFFFFul) == 0xFFFFFFFFul;
}

class OverlayWindowGui : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Built in order of dependence: the window uses the main thread object and the controller uses
    // the window. TearDown releases them in reverse, before the shell itself goes.
    main_ = std::make_unique<MainThread>(*app_);
    window_ = std::make_unique<ShellOverlayWindow>(*main_);
    controller_ = std::make_unique<overlay::OverlayController>(*window_, delays_,
                                                               [] { return config::OverlayPosition::topLeft; });
  }
  void TearDown() override {
    controller_.reset();
    window_.reset();
    main_.reset();
    ShellTest::TearDown();
  }

  // Runs `work` on a thread of its own while the main loop keeps turning.
  template <class Work>
  void off_main_thread(Work work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
      work();
      done = true;
    });
    // Calls that return a value wait on the main loop, so it has to turn until the worker is done.
    // Joining straight away would leave the worker waiting for a loop that has stopped.
    const bool finished = pump_until([&] { return done.load(); }, 20s);
    worker.join();
    ASSERT_TRUE(finished);
  }

  std::unique_ptr<MainThread> main_;
  std::unique_ptr<ShellOverlayWindow> window_;
  testing::ManualDelays delays_;
  std::unique_ptr<overlay::OverlayController> controller_;
};

TEST_F(OverlayWindowGui, OpensHiddenThenFloatsAboveOnEveryWorkspaceWithoutTakingFocus) {
  ASSERT_TRUE(controller_->ensure_overlay_panel());
  shell::Window* overlay = app_->window("overlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->is_visible());
  ASSERT_TRUE(controller_->ensure_overlay_panel());
  EXPECT_EQ(app_->window_labels().size(), 1u) << "a second call keeps the window";

  ASSERT_TRUE(controller_->move_overlay({40, 50}));
  controller_->show_overlay_panel();
  // Showing is asynchronous under X, so the test waits for the window to be mapped. The further
  // 200 ms give a window manager time to write its state hints.
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay->gtk_window())) != 0; }));
  pump_for(200ms);

  const auto state = net_wm_state(overlay->gtk_window());
  for (const char* hint : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_TRUE(state.count(hint)) << hint;
  }
  // A window manager may say "every workspace" with the desktop number alone.
  EXPECT_TRUE(state.count("_NET_WM_STATE_STICKY") || on_every_desktop(overlay->gtk_window()));
  EXPECT_FALSE(holds_input_focus(overlay->gtk_window()));
  EXPECT_FALSE(gtk_window_get_decorated(overlay->gtk_window()));
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(overlay->gtk_window()));
  // Not every screen offers a visual with transparency, so the match is checked only where there
  // is one.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
    EXPECT_EQ(gtk_widget_get_visual(GTK_WIDGET(overlay->gtk_window())), rgba);
  }
  // The move was asked for before the window was shown, and the position has to survive the
  // mapping.
  EXPECT_EQ(overlay->position().x, 40);
  EXPECT_EQ(overlay->position().y, 50);
}

TEST_F(OverlayWindowGui, WorkFromAWorkerThreadGoesThroughTheMainLoop) {
  // A failed ASSERT returns from this lambda alone. The helper still marks the worker as done, so
  // the main loop does not wait out its full limit.
  off_main_thread([&] {
    ASSERT_TRUE(controller_->ensure_overlay_panel());
    ASSERT_TRUE(controller_->set_size(overlay::overlay_width, overlay::overlay_height));
    ASSERT_TRUE(controller_->move_overlay({120.4, 80.6}));
    auto visible = controller_->is_visible();
    ASSERT_TRUE(visible);
    EXPECT_FALSE(*visible);
    controller_->show_overlay_panel();
  });
  shell::Window* overlay = app_->window("overlay");
  ASSERT_NE(overlay, nullptr);
  // The moves and the mapping reach the X server later, so the result is polled. 120.4 rounds to
  // 120 and 80.6 to 81.
  EXPECT_TRUE(pump_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(overlay->gtk_window())) != 0 && overlay->position().x == 120 &&
           overlay->position().y == 81;
  })) << overlay->position().x << ", " << overlay->position().y;

  EXPECT_TRUE(pump_until([&] {
    return overlay->outer_size().width == overlay::overlay_width && overlay->outer_size().height == overlay::overlay_height;
  })) << overlay->outer_size().width << " x " << overlay->outer_size().height;
}

TEST_F(OverlayWindowGui, ClosingHidesTheWindowAfterTheDelay) {
  ASSERT_TRUE(controller_->ensure_overlay_panel());
  shell::Window* overlay = app_->window("overlay");
  controller_->show_overlay_panel();
  ASSERT_TRUE(pump_until([&] { return overlay->is_visible(); }));

  controller_->close_overlay();
  EXPECT_TRUE(overlay->is_visible()) << "the page gets its closing transition first";
  // The delay is held by ManualDelays, so no time passes by itself: the window stays visible until
  // run_all carries out the hide.
  ASSERT_EQ(delays_.pending.size(), 1u);
  delays_.run_all();
  EXPECT_FALSE(overlay->is_visible());
}

}  // namespace
}  // namespace tolvo
