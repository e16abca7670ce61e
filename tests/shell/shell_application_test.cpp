// The main loop: work posted from any thread runs on it in order, and exit ends it with a code.
#include <gtk/gtk.h>

#include <thread>

#include "platform/shell/gtk/window_icon.hpp"
#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

using MainLoop = ShellTest;

TEST_F(MainLoop, RunsPostedWorkInOrderOnTheMainThread) {
  const auto main_thread = std::this_thread::get_id();
  std::vector<int> order;
  bool on_main = true;
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) {
      // Each item copies i, because the posting loop has moved on by the time the item runs.
      app_->dispatch([&, i] {
        on_main = on_main && std::this_thread::get_id() == main_thread;
        order.push_back(i);
        // Work posted by work runs after everything posted before it.
        if (i == 10) app_->dispatch([&] { order.push_back(-1); });
      });
    }
  });
  // The main thread waits here without turning its loop, so the 1000 items are queued before the
  // first one runs. Item 10 then posts -1 behind item 999, which makes 1001 entries with -1 at the
  // end.
  poster.join();
  ASSERT_TRUE(pump_until([&] { return order.size() == 1001; }, 5s));
  EXPECT_TRUE(on_main);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(order.back(), -1);
}

TEST_F(MainLoop, ExitFromAnotherThreadEndsRunWithTheCode) {
  std::thread quitter([&] {
    std::this_thread::sleep_for(100ms);
    app_->exit(3);
    app_->exit(5);  // the first exit wins
  });
  // run() blocks this thread until an exit arrives; the 100 ms sleep gives it time to start first.
  EXPECT_EQ(app_->run(), 3);
  quitter.join();
}

TEST_F(MainLoop, WindowsByLabel) {
  open("main");
  open("panel");
  EXPECT_EQ(app_->window_labels(), (std::vector<std::string>{"main", "panel"}));
  EXPECT_EQ(app_->window("overlay"), nullptr);
  WindowOptions twin;
  twin.label = "main";
  auto again = app_->create_window(twin);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "a window labelled main already exists");
}

TEST(WindowIcon, IsThe32PixelIconAsRgba) {
  auto icon = default_window_icon();
  ASSERT_TRUE(icon.ok()) << icon.error();
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(icon->rgba.size(), 4096u);
  EXPECT_EQ(icon->rgba[3], 0) << "the corner is transparent";
  // Pixels are 4 bytes in rows of 32, so pixel (16, 16) starts at (16 * 32 + 16) * 4 = 2112 and
  // its alpha is byte 2115.
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(icon->rgba[centre + 3], 255);
  EXPECT_FALSE(decode_image("not an image").ok());
}

}  // namespace
}  // namespace tolvo::shell::testing
