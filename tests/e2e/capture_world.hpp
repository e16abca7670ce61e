// Everything a capture needs from outside the program, for the end-to-end test and the latency benchmark:
// a private X server with a window manager, a private Secret Service, the fake service and Roblox APIs,
// the test game drawing name tags, and the real program (test build) signed in and watching a server.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"
#include "tests/app/app_process.hpp"
#include "tests/http/fake_service.hpp"
#include "tests/keychain/private_session_bus.hpp"
#include "tests/x11/support/child_process.hpp"
#include "tests/x11/support/private_display.hpp"

namespace tolvo::e2e {

inline constexpr std::string_view overlay_state_event = "ondel://overlay-state";
inline constexpr std::string_view history_event = "ondel://history";
inline constexpr std::string_view conceal_event = "tolvo://conceal";
inline constexpr std::string_view server_id = "100";

// A name the game draws, with its centre in root-window pixels.
struct DrawnName {
  std::string name;
  int x = 0;
  int y = 0;
};

struct PlayerOnScreen {
  std::string name;
  std::int64_t roblox_id = 0;  // 0: drawn, but not in the server's roster
};

struct WorldOptions {
  std::vector<PlayerOnScreen> players;
  // Roblox lookups (profile and avatar) after a match.
  bool lookups = true;
  std::uint32_t dismiss_after_ms = 4000;
  bool only_over_roblox = false;
  // False: another process (a WebDriver server) starts the program in home(); prepare_program() then
  // signs it in once it answers.
  bool start_program = true;
  // More "NAME=value" entries for the program's environment (for example a cap on oneDNN's instruction set).
  std::vector<std::string> program_environment = {};
};

// A plain window of the test process: "another application" for the front-most checks.
class OtherWindow {
 public:
  explicit OtherWindow(const std::string& display);
  ~OtherWindow();
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  unsigned long id() const { return window_; }

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

class CaptureWorld {
 public:
  // Brings everything up; the error says which part did not come. `skip` is set when a part cannot run on
  // this machine at all (a program or the fakes' packages missing).
  static Result<std::unique_ptr<CaptureWorld>, std::string> start(const WorldOptions& options, bool* skip);
  ~CaptureWorld();

  const std::string& display() const { return display_->name(); }
  const std::string& bus_address() const { return bus_->address(); }
  testing::AppProcess& app() { return *app_; }
  // The program's control channel, whoever started it.
  testing::ControlClient& control() { return app_ ? static_cast<testing::ControlClient&>(*app_) : *outside_control_; }
  // Signs the program in, sets the capture settings, watches the test server's roster and puts the game
  // in front.
  Result<void, std::string> prepare_program();
  testing::AppHome& home() { return *home_; }
  testing::FakeService& fake() { return *fake_; }
  const std::vector<DrawnName>& names() const { return names_; }
  const DrawnName& name(const std::string& text) const;
  unsigned long game_window() const { return game_window_; }
  // The game's process name in this world; the program counts no other process as the game.
  const std::string& game_name() const { return game_name_; }
  // Ends the game, as a player closing it; open_game() starts it again with the same names (in a new window).
  void close_game();
  Result<void, std::string> open_game();

  // Asks the window manager to put `window` in front and waits until it is the active window.
  bool activate(unsigned long window);
  // Puts the pointer on (x, y) and presses the accelerator through XTest.
  Result<void, std::string> press_at(int x, int y, const std::string& accelerator);
  Result<void, std::string> press(const std::string& accelerator);
  // Whether another client could grab `accelerator` now (it is released again at once).
  bool grabbable(const std::string& accelerator);
  // The clipboard's text, or none when nobody owns it.
  std::optional<std::string> clipboard();
  bool screenshot(const std::string& path);

 private:
  CaptureWorld() = default;
  Result<void, std::string> bring_up(const WorldOptions& options, bool* skip);
  // One round of signing in, capture settings and watching; true once the roster was asked for.
  Result<bool, std::string> ask_for_the_roster();
  std::string roster_diagnosis();

  std::unique_ptr<xtest::PrivateDisplay> display_;
  std::unique_ptr<testing::PrivateSessionBus> bus_;
  testing::FakeService* fake_ = nullptr;
  std::unique_ptr<xtest::ChildProcess> game_;
  std::unique_ptr<testing::AppHome> home_;
  std::unique_ptr<testing::AppProcess> app_;
  std::unique_ptr<testing::ControlClient> outside_control_;
  WorldOptions options_;
  std::vector<DrawnName> names_;
  std::string game_name_;
  unsigned long game_window_ = 0;
};

// Polls until `condition` holds; false after `timeout`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace tolvo::e2e
