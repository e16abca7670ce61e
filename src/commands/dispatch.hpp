// The native end of the pages' commands: one handler for the 32 commands, which reads each command's
// arguments, runs its shared checks and its work, and completes the call once.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"
#include "platform/keychain/secret_store.hpp"
#include "platform/notify/notifier.hpp"
#include "platform/opener/opener.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/config/keybind_commands.hpp"
#include "src/config/settings_update.hpp"
#include "src/history/history_store.hpp"
#include "src/state/registry.hpp"

namespace tolvo::tray {
class TrayPanel;
}
namespace tolvo::updates {
struct UpdateSetup;
}
namespace tolvo::pipeline {
class CaptureTrigger;
}
namespace tolvo::overlay {
class OverlayController;
}

namespace tolvo::commands {

// One call as the desktop shell hands it over.
struct CommandCall {
  std::string_view command;
  // None when the call carried raw bytes. The call's own copy: a handler may zero a secret in it.
  json::Value* payload = nullptr;
  std::string_view window;               // the calling window's label
  // The sending end of the channel the page passed as the argument `name`, or the argument's error text.
  std::function<Result<std::function<void(const json::Value&)>, std::string>(std::string_view name)> channel = nullptr;
};

// Completes one call: with JSON text, or with the rejection text the page receives.
struct CommandReply {
  std::function<void(std::string json)> resolve_json;
  std::function<void(std::string text)> reject;
};

// The desktop shell's operations that commands use.
class AppShell {
 public:
  virtual ~AppShell() = default;
  // Shows, unminimises and focuses window "main"; nothing when it does not exist.
  virtual void focus_main_window() = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
};

// Everything the commands work on besides their arguments.
struct CommandContext {
  state::StateRegistry& states;
  const paths::AppPaths& paths;
  AppShell& shell;
  config::SettingsEffects& settings_effects;
  config::ShortcutRegistrar& shortcuts;
  history::HistoryEvents& history_events;
  keychain::SecretStore& secrets;
  notify::Notifier& notifier;
  opener::Opener& opener;
  // None where no tray panel exists: the panel commands then find no window.
  tray::TrayPanel* tray_panel = nullptr;
  // None where the program cannot update itself: the update commands then fail with E_RUNTIME.
  const updates::UpdateSetup* updates = nullptr;
  // None where no overlay window can exist: the overlay commands then act as on a missing window.
  overlay::OverlayController* overlay = nullptr;
  // None where the program cannot capture: run_capture then fails with E_RUNTIME.
  pipeline::CaptureTrigger* capture = nullptr;
};

enum class CommandRuns {
  dispatch,  // on the main thread, inside the call
  runtime,   // on a worker; blocking work is fine
};

struct CommandInfo {
  std::string_view name;
  CommandRuns runs;
};

inline constexpr std::size_t command_count = 32;
const std::array<CommandInfo, command_count>& command_table();
// The entry of a name compared byte for byte, whole and case-sensitively.
std::optional<CommandInfo> find_command(std::string_view name);

// False for a name that is none of the commands (nothing is completed); otherwise runs the command, which
// completes the call once.
bool dispatch_command(CommandContext& context, const CommandCall& call, const CommandReply& reply);

}  // namespace tolvo::commands
