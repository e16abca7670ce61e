// The back end's interfaces over the desktop shell: window operations, events to the pages and the
// displays. Main-thread rules of the shell hold: work from other threads is posted, never run there.
#pragma once

#include "platform/shell/gtk/application.hpp"
#include "src/commands/dispatch.hpp"
#include "src/history/history_store.hpp"
#include "src/lib/capture_bindings.hpp"
#include "src/system/probe.hpp"

namespace tolvo {

inline constexpr std::string_view main_window_label = "main";

// Shows, unminimises and focuses window "main"; nothing when it does not exist. Main thread.
void focus_main_window(shell::Application& app);

class ShellAppPort final : public commands::AppShell {
 public:
  explicit ShellAppPort(shell::Application& app) : app_(app) {}
  void focus_main_window() override { tolvo::focus_main_window(app_); }
  void exit(int code) override { app_.exit(code); }

 private:
  shell::Application& app_;
};

// Sends from any thread without waiting for the main thread.
class ShellHistoryEvents final : public history::HistoryEvents {
 public:
  explicit ShellHistoryEvents(shell::Application& app) : app_(app) {}
  void emit_to(std::string_view window, std::string_view event, const std::string& payload) override;

 private:
  shell::Application& app_;
};

// Displays and a one-pixel test capture from the same X11 view of the screen the capture uses (a
// connection of its own), the game from /proc. Main thread to make; any thread after.
class ShellSystemQueries final : public system::SystemQueries {
 public:
  ShellSystemQueries();
  Result<std::vector<system::DisplayInfo>, std::string> list_displays() override;
  bool screen_capture_works() override;
  bool game_running() override;

 private:
  X11Screen screen_;
  std::string only_game_name_;
};

}  // namespace tolvo
