// The tray icon on a private session bus with a fake watcher, and the panel it opens, under Xvfb.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shell/gtk/monitors.hpp"
#include "platform/shell/gtk/window_icon.hpp"
#include "src/lib/tray_bindings.hpp"
#include "tests/shell/shell_fixture.hpp"
#include "tests/tray/fake_watcher.hpp"

namespace tolvo {
namespace {

using namespace std::chrono_literals;
using shell::testing::pump_until;
using trayicon::TrayMode;
using trayicon::testing::FakeWatcher;
using trayicon::testing::PrivateSessionBus;

// One bus for the whole program: GIO keeps its session connection for the life of the process.
PrivateSessionBus& session_bus() {
  static PrivateSessionBus bus;
  return bus;
}

// Runs the tray against a real shell application. Each test picks when its FakeWatcher exists,
// because that decides which mode the icon takes.
class TrayGuiTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    // The skip returns before the base fixture starts. GoogleTest still runs TearDown after a
    // skip, so tray_ may be null there.
    if (session_bus().address().empty()) GTEST_SKIP() << "needs dbus-daemon (dbus)";
    ShellTest::SetUp();
  }
  void TearDown() override {
    // The bindings were built on *app_, so they are released before the base fixture is torn down.
    tray_.reset();
    ShellTest::TearDown();
  }

  // Creates the panel before the icon, so a window is there when the first click arrives. ASSERT
  // macros need a void function, so a failure here is recorded with EXPECT and the test goes on.
  TrayBindings& start_tray() {
    tray_ = std::make_unique<TrayBindings>(*app_);
    EXPECT_TRUE(tray_->create_tray_panel());
    auto icon = tray_->create_tray_icon();
    EXPECT_TRUE(icon) << (icon ? "" : fmt_app_error(icon.error()));
    return *tray_;
  }

  bool mode_becomes(TrayMode mode) {
    // The mode changes while the bus is being served, so it is polled for up to 10 seconds. A null
    // icon counts as not there yet.
    return pump_until([&] { return tray_->icon() && tray_->icon()->mode() == mode; }, 10s);
  }

  std::unique_ptr<TrayBindings> tray_;
};

TEST_F(TrayGuiTest, RegistersWithTheWatcherAndShowsItsProperties) {
  FakeWatcher watcher(session_bus().address());
  ASSERT_TRUE(pump_until([&] { return watcher.owns_name(); }));
  auto& tray = start_tray();
  ASSERT_TRUE(mode_becomes(TrayMode::status_notifier));
  EXPECT_EQ(watcher.registered(), std::vector<std::string>{tray.icon()->bus_name()});

  auto properties = watcher.item_properties(tray.icon()->bus_name());
  ASSERT_TRUE(properties);
  // A property that is absent reads as "(missing)", which fails the comparison with a clear text
  // instead of dereferencing the end iterator.
  auto text = [&](const char* name) {
    auto found = properties->find(name);
    if (found == properties->end()) return std::string("(missing)");
    return std::string(g_variant_get_string(found->second, nullptr));
  };
  EXPECT_EQ(text("Id"), "main-tray");
  EXPECT_EQ(text("Title"), "Tolvo Dunmo");
  EXPECT_EQ(text("Status"), "Active");

  ASSERT_TRUE(properties->contains("IconPixmap"));
  GVariant* pixmaps = properties->at("IconPixmap");
  ASSERT_STREQ(g_variant_get_type_string(pixmaps), "a(iiay)");
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  int width = 0, height = 0;
  GVariant* bytes = nullptr;
  // The "@ay" format hands out a new reference to the byte array, released at the end of the test.
  // The argb pointer taken from it is valid only until then.
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  gsize size = 0;
  const auto* argb = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
  const auto icon = shell::default_window_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(width, icon->width);
  EXPECT_EQ(height, icon->height);
  ASSERT_EQ(size, icon->rgba.size());
  // Alpha first, then red, green and blue: the network byte order of ARGB32.
  std::size_t differing = 0;
  // Mismatches are counted so that a wrong byte order gives one failure, not one per pixel. An
  // RGBA pixel 10 20 30 255 must arrive as 255 10 20 30.
  for (std::size_t i = 0; i < size; i += 4) {
    const auto* rgba = &icon->rgba[i];
    differing += argb[i] != rgba[3] || argb[i + 1] != rgba[0] || argb[i + 2] != rgba[1] || argb[i + 3] != rgba[2];
  }
  EXPECT_EQ(differing, 0u);
  g_variant_unref(bytes);
}

TEST_F(TrayGuiTest, ActivateOpensThePanelUnderTheClickAndASecondActivateClosesIt) {
  FakeWatcher watcher(session_bus().address());
  ASSERT_TRUE(pump_until([&] { return watcher.owns_name(); }));
  auto& tray = start_tray();
  ASSERT_TRUE(mode_becomes(TrayMode::status_notifier));
  const auto monitor = shell::monitor_at_point({0, 0});
  ASSERT_TRUE(monitor);
  ASSERT_EQ(monitor->scale_factor, 1) << "the expected position below is in device pixels";
  // The middle of the work area keeps the panel away from the side margins. At 20 pixels down, the
  // wanted top of 22 already clears the 8-point top margin, so the plain offsets -110 and +2 can
  // be expected.
  const int click_x = monitor->work_area.x + monitor->work_area.width / 2;
  const int click_y = monitor->work_area.y + 20;
  shell::Window* panel = app_->window("panel");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->is_visible()) << "the panel starts hidden";

  ASSERT_TRUE(watcher.call_item(tray.icon()->bus_name(), "Activate", g_variant_new("(ii)", click_x, click_y)));
  ASSERT_TRUE(pump_until([&] { return panel->is_visible(); }));
  // The move may reach the window after it is shown, so this waits for it. The result is ignored
  // because the checks below print the actual coordinates.
  pump_until([&] { return panel->position().x == click_x - 110 && panel->position().y == click_y + 2; }, 3s);
  EXPECT_EQ(panel->position().x, click_x - 110);
  EXPECT_EQ(panel->position().y, click_y + 2);

  ASSERT_TRUE(watcher.call_item(tray.icon()->bus_name(), "Activate", g_variant_new("(ii)", click_x, click_y)));
  EXPECT_TRUE(pump_until([&] { return !panel->is_visible(); }));
}

TEST_F(TrayGuiTest, FallsBackToTheEmbeddedIconWhileNoWatcherRuns) {
  auto& tray = start_tray();
  ASSERT_TRUE(mode_becomes(TrayMode::embedded));
  {
    // The watcher lives just for this block. Its end takes the name off the bus, which is what
    // brings the embedded icon back.
    FakeWatcher watcher(session_bus().address());
    ASSERT_TRUE(mode_becomes(TrayMode::status_notifier)) << "a watcher that appears later is used";
    EXPECT_EQ(watcher.registered(), std::vector<std::string>{tray.icon()->bus_name()});
  }
  EXPECT_TRUE(mode_becomes(TrayMode::embedded)) << "and the fallback returns when it leaves";
}

}  // namespace
}  // namespace tolvo
