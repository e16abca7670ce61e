// The focus watcher's view of the desktop: the front-most application from the window manager (EWMH),
// window "main"'s focus and window "overlay" from the shell.
#pragma once

#include <mutex>
#include <optional>

#include "platform/x11/connection.hpp"
#include "src/focus/focus_watcher.hpp"
#include "src/lib/main_thread_call.hpp"

namespace tolvo {

class X11FrontmostQueries final : public focus::FrontmostQueries {
 public:
  explicit X11FrontmostQueries(MainThread& main) : main_(main) {}

  std::optional<focus::FrontScene> front_scene() override;
  std::int64_t own_pid() override;
  bool main_window_focused() override;

 private:
  MainThread& main_;
  // One connection of our own, used by one caller at a time; opened at the first question.
  std::mutex connection_mutex_;
  std::optional<x11::Connection> connection_;
};

class ShellConcealTarget final : public focus::ConcealTarget {
 public:
  explicit ShellConcealTarget(MainThread& main) : main_(main) {}

  bool overlay_exists() override;
  void set_ignore_input(bool ignore) override;
  void emit_conceal(bool conceal) override;

 private:
  MainThread& main_;
};

// The program's focus watching: made on the main thread, lives for the whole process.
class FocusBindings {
 public:
  explicit FocusBindings(shell::Application& app) : main_(app) {}
  // What the capture trigger asks at each press.
  focus::FrontmostQueries& queries() { return queries_; }
  // The thread "tolvo-focus".
  Result<void, AppError> start_watcher(focus::FocusInputs inputs) {
    return focus::start_focus_watcher(queries_, target_, std::move(inputs));
  }

 private:
  MainThread main_;
  X11FrontmostQueries queries_{main_};
  ShellConcealTarget target_{main_};
};

}  // namespace tolvo
