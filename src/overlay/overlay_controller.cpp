/*
 * Drives the overlay window through opening, moving, resizing, sending states and closing. Delayed
 * hides carry the generation number they were scheduled under and do nothing once the shared
 * counter has moved on, so no timer is ever cancelled. Closing tells the page first and hides
 * after its transition, and each hide then posts a close key sync. Placement works from the size
 * remembered here, which changes only when the window accepted a new one.
 */
#include "src/overlay/overlay_controller.hpp"

#include "platform/json/codec.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo::overlay {
namespace {

AppError shell_error(const std::string& text) { return runtime_error_from_framework_error(text); }

}  // namespace

Result<void, AppError> OverlayController::ensure_overlay_panel() {
  auto created = window_.create_if_missing();
  if (!created) return Err{shell_error(created.error())};
  // True means this call built the window, so the panel conversion is tried once per window. A
  // failed conversion is logged and still counts as success.
  if (!*created) return Ok{};
  if (auto panel = window_.make_panel(); !panel) {
    diagnostics::error(overlay_log_target,
                       "overlay stays a plain window, so it cannot draw over a full-screen game: " + panel.error());
  }
  return Ok{};
}

Result<bool, AppError> OverlayController::is_visible() {
  if (!window_.exists()) return false;
  auto visible = window_.is_visible();
  if (!visible) return Err{shell_error(visible.error())};
  return *visible;
}

Result<void, AppError> OverlayController::set_size(double width, double height) {
  if (auto sized = window_.set_size(width, height); !sized) return Err{shell_error(sized.error())};
  // Locked only after the window call has returned: that call waits for the main thread, which
  // takes this same lock in resize_overlay, so holding it across the call could deadlock.
  std::lock_guard lock(size_mutex_);
  size_ = {width, height};
  return Ok{};
}

LogicalSize OverlayController::window_size() {
  std::lock_guard lock(size_mutex_);
  return size_;
}

Result<void, AppError> OverlayController::move_overlay(PhysicalPoint position) {
  const int x = pixel_coordinate(position.x);
  const int y = pixel_coordinate(position.y);
  if (auto moved = window_.set_outer_position(x, y); !moved) return Err{shell_error(moved.error())};
  // A window manager may place the window elsewhere the first time; one more request settles it.
  auto landed = window_.outer_position();
  if (!landed) return Err{shell_error(landed.error())};
  if (landed->x != x || landed->y != y) {
    if (auto again = window_.set_outer_position(x, y); !again) return Err{shell_error(again.error())};
  }
  return Ok{};
}

void OverlayController::show_overlay_panel() {
  window_.post([this] { window_.show_panel(); });
}

void OverlayController::spawn_close_key_sync() {
  // Posted, not run on a thread of its own, so grabs and releases happen in the order of shows and hides.
  window_.post([this] {
    // Read when the posted work runs, so a control attached after posting is still used. A failed
    // visibility query below counts as hidden and releases the key.
    CloseKeyControl* control = close_key_.load();
    if (!control) return;
    bool visible = false;
    if (window_.exists()) visible = window_.is_visible().value_or(false);
    control->sync_close_key(visible);
  });
}

Result<void, std::string> OverlayController::emit_overlay_state(const OverlayState& state) {
  // Stored before sending, so overlay_state_json can still return the state when the send fails.
  LAST_OVERLAY_STATE.replace(state);
  return window_.emit(overlay_state_event, json::write(state));
}

void OverlayController::schedule_auto_hide(std::chrono::nanoseconds delay) {
  // Scheduled at generation 4, the hide is dropped if hold_overlay has made it 5 by the time the
  // delay ends.
  const std::uint64_t generation = AUTO_HIDE_GENERATION.load();
  delays_.after(delay, [this, generation] {
    if (AUTO_HIDE_GENERATION.load() == generation) close_overlay();
  });
}

void OverlayController::close_overlay() {
  AUTO_HIDE_GENERATION.fetch_add(1);
  // fetch_add returns the old value, so adding 1 gives this close its own number. A second close
  // within the delay takes the next number, and only its hide goes through.
  const std::uint64_t generation = CLOSE_GENERATION.fetch_add(1) + 1;
  if (!window_.exists()) {
    LEFT_PANEL_OPEN.exchange(false);
    return;
  }
  auto visible = window_.is_visible();
  // With nothing on screen, or a query or send that failed, there is no transition to wait for.
  if (!visible || !*visible) return hide_overlay_now();
  if (auto sent = window_.emit(overlay_closing_event, "null"); !sent) return hide_overlay_now();
  delays_.after(closing_delay, [this, generation] {
    if (CLOSE_GENERATION.load() == generation) hide_overlay_now();
  });
}

void OverlayController::hide_overlay_now() {
  (void)window_.hide();
  LEFT_PANEL_OPEN.exchange(false);
  spawn_close_key_sync();
}

Result<void, AppError> OverlayController::resize_overlay(const CardLayout& request) {
  if (!window_.exists()) return Ok{};
  WindowFrame frame;
  auto scale = window_.scale_factor();
  if (!scale) return Err{shell_error(scale.error())};
  frame.scale = *scale;
  auto position = window_.outer_position();
  if (!position) return Err{shell_error(position.error())};
  frame.position = *position;
  const LogicalSize size = window_size();
  frame.outer = {size.width * frame.scale, size.height * frame.scale};
  auto monitor = window_.current_monitor();
  if (!monitor) return Err{shell_error(monitor.error())};
  frame.monitor = *monitor;

  // The plan needs the left part's previous state to work out the shift, so the flag is read here
  // before the next line overwrites it.
  const ResizePlan plan = plan_resize(request, frame, LEFT_PANEL_OPEN.load(), anchor_());
  LEFT_PANEL_OPEN.exchange(request.left);
  if (auto sized = set_size(plan.width, plan.height); !sized) return sized;
  if (plan.position) {
    if (auto moved = window_.set_position(plan.position->x, plan.position->y); !moved) {
      return Err{shell_error(moved.error())};
    }
  }
  return Ok{};
}

void hold_overlay() { AUTO_HIDE_GENERATION.fetch_add(1); }

std::string overlay_state_json() {
  const auto state = LAST_OVERLAY_STATE.read();
  return state ? json::write(*state) : std::string("null");
}

}  // namespace tolvo::overlay
