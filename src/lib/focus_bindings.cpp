/*
 * Answers the focus watcher's questions from two sources: the window manager over an X11
 * connection kept here, and the shell's own windows through the main thread. The front-most query
 * runs on the calling thread under a mutex, while questions about shell windows wait for the main
 * thread and fall back to false when it gives no answer.
 */
#include "src/lib/focus_bindings.hpp"

#include <unistd.h>

#include "platform/x11/frontmost.hpp"
#include "src/lib/shell_bindings.hpp"
#include "src/overlay/overlay_panel.hpp"

namespace tolvo {
namespace {

// The application's name as the window system shows it: the process name, else the window class.
std::string owner_name(const x11::FrontmostApp& app) {
  return app.process_name.empty() ? app.wm_class : app.process_name;
}

}  // namespace

std::optional<focus::FrontScene> X11FrontmostQueries::front_scene() {
  std::lock_guard lock(connection_mutex_);
  if (!connection_) {
    auto opened = x11::Connection::open();
    if (!opened) return std::nullopt;
    // Kept for later calls; after a failed open it stays empty, so the next question tries again.
    connection_.emplace(std::move(*opened));
  }
  auto front = x11::frontmost_app(*connection_);
  // A failed query and a desktop with no front-most application both end as no scene.
  if (!front || !*front) return std::nullopt;
  const x11::FrontmostApp& app = **front;
  focus::FrontScene scene;
  // Without a pid the application cannot be ours, and its windows are still its own.
  scene.app.pid = app.pid ? *app.pid : -1;
  if (!app.executable.empty()) scene.app.location = app.executable;
  // The windows carry the same pid as the application, -1 included, so the two still match when
  // the pid is unknown.
  for (const auto& window : app.windows) {
    scene.windows.push_back({scene.app.pid, window.window, static_cast<double>(window.frame.width),
                             static_cast<double>(window.frame.height), owner_name(app)});
  }
  return scene;
}

std::int64_t X11FrontmostQueries::own_pid() { return ::getpid(); }

bool X11FrontmostQueries::main_window_focused() {
  return main_
      .call([this] {
        shell::Window* main = main_.app().window(main_window_label);
        return main != nullptr && main->is_focused();
      })
      .value_or(false);
}

bool ShellConcealTarget::overlay_exists() {
  return main_.call([this] { return main_.app().window(overlay::overlay_label) != nullptr; }).value_or(false);
}

void ShellConcealTarget::set_ignore_input(bool ignore) {
  // Posted without waiting, and the window is looked up when the work runs, so one that is gone by
  // then is skipped.
  main_.post([this, ignore] {
    if (shell::Window* window = main_.app().window(overlay::overlay_label)) window->set_ignore_input(ignore);
  });
}

void ShellConcealTarget::emit_conceal(bool conceal) {
  main_.app().bridge().emit_to(std::string(overlay::overlay_label), std::string(focus::conceal_event),
                               json::Value(conceal));
}

}  // namespace tolvo
