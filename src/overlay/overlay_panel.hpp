// The overlay card's window as the capture job, the shortcuts and the focus watcher use it, and the
// process-wide values that keep its timers honest.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/result.hpp"
#include "platform/base/rw_cell.hpp"
#include "src/config/settings.hpp"
#include "src/error/app_error.hpp"
#include "src/overlay/capture_result.hpp"

namespace tolvo::overlay {

// Bumped by every capture start, every close and hold_overlay; a pending automatic hide acts only if
// it is unchanged.
inline std::atomic<std::uint64_t> AUTO_HIDE_GENERATION{0};
// Bumped by every capture start and every close; the hide 150 ms after the closing event acts only if
// it is unchanged.
inline std::atomic<std::uint64_t> CLOSE_GENERATION{0};
// Whether the card's left part is open: the window then starts 370 points left of the card.
inline std::atomic<bool> LEFT_PANEL_OPEN{false};
// The last state sent to the overlay page; empty until the first one.
inline RwCell<std::optional<OverlayState>> LAST_OVERLAY_STATE;

inline constexpr std::string_view overlay_label = "overlay";
inline constexpr std::string_view overlay_state_event = "ondel://overlay-state";
inline constexpr std::string_view overlay_closing_event = "ondel://overlay-closing";

// The card's size when it opens hidden, and the room its left part takes, in logical points.
inline constexpr double overlay_width = 416;
inline constexpr double overlay_height = 112;
inline constexpr double left_panel_width = 370;

// A monitor's work area in physical pixels, with the monitor's scale factor.
struct WorkArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

struct PhysicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// Where a window of `width` x `height` physical pixels goes in `area` for an anchor.
PhysicalPoint anchor_position(config::OverlayPosition anchor, const WorkArea& area, double width, double height);

// The closeOverlay shortcut is held only while the overlay shows. Implemented by the shortcut service.
class CloseKeyControl {
 public:
  virtual ~CloseKeyControl() = default;
  // Main thread, called in the order of the overlay's shows and hides: holds the close key when the
  // overlay is visible and releases it otherwise. Failures are logged by the implementation.
  virtual void sync_close_key(bool overlay_visible) = 0;
};

// The window "overlay". Any thread: window operations are carried to the main thread and waited for,
// except where a call says it does not wait.
class OverlayPanel {
 public:
  virtual ~OverlayPanel() = default;

  // Creates the window hidden as a floating panel unless it exists. Fails when it cannot be built.
  virtual Result<void, AppError> ensure_overlay_panel() = 0;
  // False when the window does not exist.
  virtual Result<bool, AppError> is_visible() = 0;
  // The window's size in logical points.
  virtual Result<void, AppError> set_size(double width, double height) = 0;
  // The size the window was last given (by set_size or the card's resize), in logical points. Placement
  // works from it: what the window reports may still be its old size while the window manager has not
  // answered.
  virtual LogicalSize window_size() = 0;
  // Moves the window's outer top-left corner to a physical pixel position (rounded, clamped).
  virtual Result<void, AppError> move_overlay(PhysicalPoint position) = 0;
  // Queued to the main thread; does not wait.
  virtual void show_overlay_panel() = 0;
  // Brings the close key in line with the overlay's visibility, in order on the main thread; does not wait.
  virtual void spawn_close_key_sync() = 0;
  // Keeps the state as LAST_OVERLAY_STATE and sends it to the page. An error when it could not be sent.
  virtual Result<void, std::string> emit_overlay_state(const OverlayState& state) = 0;
  // Closes the overlay after `delay` unless AUTO_HIDE_GENERATION changes first.
  virtual void schedule_auto_hide(std::chrono::nanoseconds delay) = 0;
  // The one way the overlay closes: the closing event, then the hide 150 ms later (at once when hidden).
  virtual void close_overlay() = 0;
};

}  // namespace tolvo::overlay
