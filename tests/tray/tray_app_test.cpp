// The real program's tray: its item registers with a watcher on a private session bus, a click opens
// the panel, and the panel's page reaches the commands of its two buttons.
#include <gtest/gtest.h>

#include <thread>

#include "tests/app/app_process.hpp"
#include "tests/tray/fake_watcher.hpp"

namespace tolvo::testing {
namespace {

using namespace std::chrono_literals;
using trayicon::testing::FakeWatcher;
using trayicon::testing::PrivateSessionBus;
using trayicon::testing::pump_until;

std::optional<json::Value> invoke_in(AppProcess& app, const std::string& window, const std::string& command,
                                     json::Value args = json::Value::object(), int timeout_ms = 20000) {
  return app.request({{"op", "invoke"}, {"window", window}, {"cmd", command}, {"args", std::move(args)},
                      {"timeoutMs", timeout_ms}});
}

// A window's page answers only once its scripts run; the control channel waits only for main's.
bool page_answers(AppProcess& app, const std::string& window) {
  for (int attempt = 0; attempt < 30; ++attempt) {
    const auto answer = invoke_in(app, window, "concealed", json::Value::object(), 2000);
    if (answer && (*answer)["ok"] == true) return true;
  }
  return false;
}

// Polls the program's view of a window while the watcher's bus keeps being served.
bool window_becomes(AppProcess& app, const std::string& label, const std::function<bool(const json::Value&)>& check) {
  return pump_until(
      [&] {
        const auto state = app.window(label);
        if (state && check(*state)) return true;
        std::this_thread::sleep_for(50ms);
        return false;
      },
      20s);
}

TEST(TrayApp, AClickOpensThePanelWhosePageShowsMainAndQuits) {
  if (!run_text("command -v dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon (dbus)";
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "needs Xvfb (xvfb)";
  PrivateSessionBus bus;
  ASSERT_FALSE(bus.address().empty());
  FakeWatcher watcher(bus.address());
  ASSERT_TRUE(pump_until([&] { return watcher.owns_name(); }, 10s));

  AppHome home(display.name());
  home.add_environment("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  AppProcess app(home);
  ASSERT_TRUE(app.wait_until_ready()) << "the program did not come up";
  ASSERT_TRUE(pump_until([&] { return !watcher.registered().empty(); }, 20s)) << "the item did not register";
  const std::string item = watcher.registered().front();

  const auto panel = app.window("panel");
  ASSERT_TRUE(panel);
  EXPECT_TRUE((*panel)["exists"].get<bool>());
  EXPECT_FALSE((*panel)["visible"].get<bool>());
  EXPECT_EQ((*panel)["url"], "tolvo-app://localhost/panel.html");
  ASSERT_TRUE(page_answers(app, "panel"));

  ASSERT_TRUE(watcher.call_item(item, "Activate", g_variant_new("(ii)", 960, 10)));
  ASSERT_TRUE(window_becomes(app, "panel", [](const json::Value& w) { return w["visible"].get<bool>(); }));
  // The page reports the height its menu needs once shown; only after that is a request of ours the last word.
  EXPECT_TRUE(window_becomes(app, "panel", [](const json::Value& w) { return w["height"] == 88; }));

  const auto resized = invoke_in(app, "panel", "resize_panel", {{"height", 10}});
  ASSERT_TRUE(resized);
  EXPECT_TRUE((*resized)["ok"].get<bool>()) << resized->dump();
  EXPECT_TRUE(window_becomes(app, "panel", [](const json::Value& w) { return w["height"] == 80; }));

  ASSERT_TRUE(watcher.call_item(item, "Activate", g_variant_new("(ii)", 960, 10)));
  ASSERT_TRUE(window_becomes(app, "panel", [](const json::Value& w) { return !w["visible"].get<bool>(); }));

  // closeToTray is on by default: closing main only hides it, and the panel's button brings it back.
  app.invoke("plugin:window|close");
  ASSERT_TRUE(window_becomes(app, "main", [](const json::Value& w) { return !w["visible"].get<bool>(); }));
  const auto shown = invoke_in(app, "panel", "show_main");
  ASSERT_TRUE(shown);
  EXPECT_TRUE((*shown)["ok"].get<bool>()) << shown->dump();
  EXPECT_TRUE(window_becomes(app, "main", [](const json::Value& w) { return w["visible"].get<bool>(); }));

  invoke_in(app, "panel", "quit_app");
  EXPECT_EQ(app.wait_exit(15s), 0);
}

}  // namespace
}  // namespace tolvo::testing
