// The shell's operations on window "overlay" that the overlay's logic needs. The desktop implements it
// over the shell; any thread may call, and each call waits for the main thread unless it says otherwise.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "src/overlay/overlay_panel.hpp"

namespace tolvo::overlay {

// A monitor's bounds in physical pixels.
struct MonitorRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;

  virtual bool exists() = 0;
  // Builds the window hidden, on every workspace, unless it exists. True when this call built it.
  virtual Result<bool, std::string> create_if_missing() = 0;
  // Makes the built window the floating, non-activating panel. On failure it stays a plain window.
  virtual Result<void, std::string> make_panel() = 0;
  virtual Result<bool, std::string> is_visible() = 0;
  virtual Result<void, std::string> hide() = 0;
  // Main thread: shows the panel without taking focus from the game; a plain window is shown and focused.
  virtual void show_panel() = 0;

  virtual Result<double, std::string> scale_factor() = 0;
  // Where the program last put the window's outer top-left corner, until the window manager has put it
  // there or the user has moved the window; then where it is.
  virtual Result<PhysicalPoint, std::string> outer_position() = 0;
  virtual Result<std::optional<MonitorRect>, std::string> current_monitor() = 0;
  // Logical points.
  virtual Result<void, std::string> set_size(double width, double height) = 0;
  virtual Result<void, std::string> set_position(double x, double y) = 0;
  // Physical pixels.
  virtual Result<void, std::string> set_outer_position(int x, int y) = 0;

  // Sends an event with a JSON payload to the window's page. Fails when the window does not exist.
  virtual Result<void, std::string> emit(std::string_view event, std::string payload_json) = 0;
  // Runs `work` on the main thread after the work posted before it; does not wait.
  virtual void post(std::function<void()> work) = 0;
};

// Runs work after a delay on a thread of its own.
class DelayedWork {
 public:
  virtual ~DelayedWork() = default;
  virtual void after(std::chrono::nanoseconds delay, std::function<void()> work) = 0;
};

}  // namespace tolvo::overlay
