/*
 * Connects back-end requests to the shell: raising the main window, sending history events to
 * pages, and answering questions about displays and the game. Events are posted to the main
 * thread, while the system queries run on the caller's thread with values fixed at construction.
 */
#include "src/lib/shell_bindings.hpp"

#include "platform/shell/gtk/monitors.hpp"
#include "src/system/game_process.hpp"
#include "src/system/screen_probe.hpp"

namespace tolvo {
namespace {

// Points to root-window pixels; one factor for the whole X screen.
double shell_scale() {
  auto primary = shell::primary_monitor();
  // With no primary monitor, points and pixels are taken as equal.
  return primary ? static_cast<double>(primary->scale_factor) : 1.0;
}

}  // namespace

void focus_main_window(shell::Application& app) {
  shell::Window* main = app.window(main_window_label);
  if (!main) return;
  main->show();
  main->unminimize();
  main->focus();
}

void ShellHistoryEvents::emit_to(std::string_view window, std::string_view event, const std::string& payload) {
  auto parsed = json::Value::parse(payload, nullptr, false);
  // Text that is not JSON is dropped silently, as there is no result to report it in.
  if (parsed.is_discarded()) return;
  // The views are copied into strings because the caller's text may be gone when the work runs.
  // The application is captured rather than this object, so the work does not depend on the
  // object's lifetime.
  app_.dispatch([app = &app_, window = std::string(window), event = std::string(event),
                 parsed = std::move(parsed)]() mutable {
    app->bridge().emit_to(std::move(window), std::move(event), std::move(parsed));
  });
}

// The scale is read once, here.
ShellSystemQueries::ShellSystemQueries() : screen_(shell_scale()), only_game_name_(system::only_game_process_name()) {}

Result<std::vector<system::DisplayInfo>, std::string> ShellSystemQueries::list_displays() {
  return system::list_displays(screen_);
}

bool ShellSystemQueries::screen_capture_works() { return system::test_capture_works(screen_, screen_); }

bool ShellSystemQueries::game_running() { return system::any_game_process("/proc", only_game_name_); }

}  // namespace tolvo
