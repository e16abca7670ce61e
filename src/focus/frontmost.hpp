// Which application is in front: the game, this program's own small windows, or something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/commands/conceal_state.hpp"

namespace tolvo::focus {

enum class FrontmostKind : std::uint8_t {
  Roblox = 0,
  // This program, with its main window not focused (the tray panel or the overlay in front).
  ThisApp = 1,
  // Another application, or this program with its main window focused.
  Other = 2,
  // The front-most application shows no window large enough to count.
  NoWindow = 255,
};

// The watcher's last decision: 0 shown, 1 concealed, 2 undecided (forces the next report). The capture
// trigger sets it back to undecided at every accepted press.
using commands::LAST_CONCEAL_STATE;
using commands::conceal_concealed;
using commands::conceal_shown;
using commands::conceal_undecided;

struct FrontmostApp {
  std::int64_t pid = 0;
  // The application's executable (or bundle) path, when known.
  std::optional<std::string> location;
};

// One on-screen window, as the window system lists them front to back.
struct ScreenWindow {
  std::int64_t owner_pid = 0;
  // The window system's number for it; a window without one is passed over.
  std::optional<std::uint64_t> number;
  // Width and height in global points, when known.
  std::optional<double> width;
  std::optional<double> height;
  std::string owner_name;
};

// The front-most application with the on-screen windows, front to back, desktop elements left out.
struct FrontScene {
  FrontmostApp app;
  std::vector<ScreenWindow> windows;
};

// The system's answers that the probe needs. Any thread; each may block briefly.
class FrontmostQueries {
 public:
  virtual ~FrontmostQueries() = default;
  // None when no application is in front or the window system cannot tell.
  virtual std::optional<FrontScene> front_scene() = 0;
  virtual std::int64_t own_pid() = 0;
  // Whether window "main" has the keyboard focus; false when it is missing or the question fails.
  virtual bool main_window_focused() = 0;
};

FrontmostKind probe_frontmost(FrontmostQueries& queries);

}  // namespace tolvo::focus
