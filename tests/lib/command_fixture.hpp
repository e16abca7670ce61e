// A command layer over real states in a throwaway home, with the desktop's services recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keychain/memory_store.hpp"
#include "src/commands/dispatch.hpp"
#include "src/lib/app_services.hpp"
#include "src/lib/setup_states.hpp"
#include "src/overlay/overlay_controller.hpp"
#include "tests/core/test_support.hpp"
#include "tests/overlay/fake_overlay_window.hpp"

namespace tolvo::testing {

// Registers nothing, so no shortcut can fail to register.
class NoShortcuts final : public config::ShortcutRegistrar {
 public:
  std::vector<std::string> apply_keybinds() override { return {}; }
};

// Exit codes are just recorded, so the test process goes on and can check them afterwards.
class RecordingShell final : public commands::AppShell {
 public:
  void focus_main_window() override { ++focused; }
  void exit(int code) override { exits.push_back(code); }
  int focused = 0;
  std::vector<int> exits;
};

class RecordingEvents final : public history::HistoryEvents {
 public:
  void emit_to(std::string_view window, std::string_view event, const std::string& payload) override {
    // Joins the three parts with spaces, so window "main", event "changed" and payload "{}" are
    // recorded as "main changed {}".
    sent.push_back(std::string(window) + " " + std::string(event) + " " + payload);
  }
  std::vector<std::string> sent;
};

// Keeps the notifications in posting order and reports success each time.
class RecordingNotifier final : public notify::Notifier {
 public:
  Result<void, std::string> post(notify::Notification notification) override {
    posted.push_back(std::move(notification));
    return Ok{};
  }
  std::vector<notify::Notification> posted;
};

class RecordingOpener final : public opener::Opener {
 public:
  Result<void, std::string> open_path(const std::filesystem::path& path) override {
    opened.push_back(path.string());
    return Ok{};
  }
  Result<void, std::string> open_url(std::string_view url) override {
    opened.emplace_back(url);
    return Ok{};
  }
  // Paths and URLs share one list, in the order they were opened.
  std::vector<std::string> opened;
};

// Answers as a machine without a display: listing fails with an error, and the other two queries
// say no.
class NoSystem final : public system::SystemQueries {
 public:
  Result<std::vector<system::DisplayInfo>, std::string> list_displays() override {
    return Err(std::string("no display"));
  }
  bool screen_capture_works() override { return false; }
  bool game_running() override { return false; }
};

// What one call ended with; `completions` counts every resolve and reject.
struct Outcome {
  bool handled = false;
  // A command that answered once leaves 1 here. 0 means no answer had come when call() returned,
  // and 2 reveals a double answer.
  int completions = 0;
  std::optional<std::string> resolved;
  std::optional<std::string> rejected;
};

// Members are initialised in the order they are declared, and later ones are built from earlier
// ones: paths_ from home_, effects_ from overlay_, context_ from nearly all. Moving a declaration
// can hand a constructor an object that does not exist yet.
class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    // Runs in the constructor body, when all members exist. The token reader given here succeeds
    // with no token, so setup does not depend on what a test puts in secrets_.
    started_ = setup_states(states_, paths_,
                            {std::make_unique<NoSystem>(), [] { return Result<std::optional<keychain::SecretString>, AppError>(std::optional<keychain::SecretString>{}); },
                             {}});
  }

  Outcome call(std::string_view command, json::Value payload = json::Value::object()) {
    // The request carries a pointer to the payload. Keeping it in a member leaves that pointer
    // valid after call() returns, until the next call replaces the value.
    last_payload_ = std::move(payload);
    // Shared with both callbacks, so a reply that arrives after call() has returned still has a
    // place to write. The caller gets a copy, which such a late reply does not change.
    auto outcome = std::make_shared<Outcome>();
    commands::CommandReply reply{[outcome](std::string json) {
                                   ++outcome->completions;
                                   outcome->resolved = std::move(json);
                                 },
                                 [outcome](std::string text) {
                                   ++outcome->completions;
                                   outcome->rejected = std::move(text);
                                 }};
    outcome->handled = commands::dispatch_command(context_, {command, &last_payload_, "main"}, reply);
    return *outcome;
  }

  TempHome home_;
  paths::AppPaths paths_ = home_.app_paths();
  state::StateRegistry states_;
  std::optional<StatesStarted> started_;
  RecordingShell shell_;
  RecordingEvents events_;
  RecordingNotifier notifier_;
  RecordingOpener opener_;
  keychain::MemorySecretStore secrets_;
  NoShortcuts shortcuts_;
  // The overlay behind the settings' effects: the real controller over a window in memory.
  FakeOverlayWindow overlay_window_;
  ManualDelays overlay_delays_;
  // The position comes from a function that always answers topCenter, whatever the settings in
  // states_ say.
  overlay::OverlayController overlay_{overlay_window_, overlay_delays_, [] { return config::OverlayPosition::topCenter; }};
  AppSettingsEffects effects_{paths_, shortcuts_, overlay_};
  // Built from the same recorders and store that the fixture exposes, so a test can inspect them
  // after call().
  commands::CommandContext context_{states_,  paths_,    shell_,    effects_, shortcuts_,
                                    events_, secrets_, notifier_, opener_};
  json::Value last_payload_;
};

}  // namespace tolvo::testing
