// The overlay's behaviour over its window: opening, placing, showing, sending states, the commands
// and the two close timers.
#pragma once

#include <atomic>
#include <mutex>

#include "src/overlay/overlay_panel.hpp"
#include "src/overlay/overlay_window.hpp"
#include "src/overlay/placement.hpp"

namespace tolvo::overlay {

inline constexpr std::string_view overlay_log_target = "tolvo_ondel_lib::overlay";
// How long the page's closing transition has before the window hides.
inline constexpr std::chrono::milliseconds closing_delay{150};

class OverlayController final : public OverlayPanel {
 public:
  // `anchor` reads the overlayPosition setting at the moment of use.
  OverlayController(OverlayWindow& window, DelayedWork& delays, std::function<config::OverlayPosition()> anchor)
      : window_(window), delays_(delays), anchor_(std::move(anchor)) {}

  // The shortcut service arrives after the overlay; until then no close key is held.
  void attach_close_key(CloseKeyControl* control) { close_key_.store(control); }

  Result<void, AppError> ensure_overlay_panel() override;
  Result<bool, AppError> is_visible() override;
  Result<void, AppError> set_size(double width, double height) override;
  LogicalSize window_size() override;
  Result<void, AppError> move_overlay(PhysicalPoint position) override;
  void show_overlay_panel() override;
  void spawn_close_key_sync() override;
  Result<void, std::string> emit_overlay_state(const OverlayState& state) override;
  void schedule_auto_hide(std::chrono::nanoseconds delay) override;
  void close_overlay() override;

  // Hides at once and lets go of the close key.
  void hide_overlay_now();
  // The page's card changed: grows or shrinks the window around it. `height` must be finite.
  Result<void, AppError> resize_overlay(const CardLayout& request);

 private:
  OverlayWindow& window_;
  DelayedWork& delays_;
  std::function<config::OverlayPosition()> anchor_;
  std::atomic<CloseKeyControl*> close_key_{nullptr};
  // Written by the capture job's worker and by the card's resize on the main thread.
  std::mutex size_mutex_;
  LogicalSize size_{overlay_width, overlay_height};  // the size the window is built with
};

// The user started working with the card: no pending automatic hide may close it.
void hold_overlay();
// LAST_OVERLAY_STATE as JSON, or "null" before the first state.
std::string overlay_state_json();

}  // namespace tolvo::overlay
