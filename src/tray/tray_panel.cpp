/*
 * Turns released tray clicks into opening or hiding one panel window. A click goes to toggle,
 * which creates the window if needed and then hides it, ignores the click or hands over to open.
 * Two marks kept outside the class link separate calls: open stores the icon's place, which resize
 * reads to place the panel again, and hide stores the time that the next toggle checks.
 */
#include "src/tray/tray_panel.hpp"

#include "src/diagnostics/log.hpp"

namespace tolvo::tray {
namespace {

Result<void, AppError> shell_step(Result<void, std::string> done) {
  if (!done) return Err{runtime_error_from_framework_error(done.error())};
  return Ok{};
}

}  // namespace

void TrayPanel::on_tray_icon_event(const TrayEvent& event) {
  if (event.kind != TrayEvent::Kind::click || event.state != TrayEvent::ButtonState::up) return;
  if (auto done = toggle(event.icon); !done) {
    diagnostics::error(tray_target, "tray panel failed: " + fmt_app_error(done.error()));
  }
}

Result<void, AppError> TrayPanel::toggle(const IconRect& icon) {
  const double main_scale = usable_scale(displays_.main_display_scale());
  if (!window_.exists()) {
    if (auto created = shell_step(window_.create()); !created) return created;
  }
  // A visibility that cannot be read counts as hidden, so the click still opens the panel.
  if (window_.is_visible().value_or(false)) {
    hide();
    return Ok{};
  }
  // Clicking the icon of an open panel can first take its focus, which hides it; the release then
  // finds a hidden panel and would open it again. A hide at 1000 ms swallows a release at 1120 ms,
  // while one at 1250 ms opens the panel.
  if (hid_moments_ago()) return Ok{};
  return open(icon, main_scale);
}

Result<void, AppError> TrayPanel::open(const IconRect& icon, double main_scale) {
  const LogicalRect anchor = icon_rect_in_points(icon, main_scale);
  marks_.tray_anchor.replace(anchor);
  auto position = place(anchor, current_height(main_scale));
  if (!position) return Err{position.error()};
  // Moving before showing keeps the panel from appearing at its former place.
  if (auto moved = shell_step(window_.move(*position)); !moved) return moved;
  if (auto shown = shell_step(window_.show()); !shown) return shown;
  return shell_step(window_.focus());
}

double TrayPanel::current_height(double main_scale) {
  const auto pixels = window_.inner_height_pixels();
  if (!pixels) return default_panel_height;
  const auto own_scale = window_.scale();
  // Physical pixels become points: 800 pixels at a scale of 2 give 400. The main display's scale
  // stands in when the window's own cannot be read.
  return *pixels / (own_scale ? usable_scale(own_scale) : main_scale);
}

bool TrayPanel::hid_moments_ago() {
  const auto hidden_at = marks_.panel_hidden_at.read();
  return hidden_at && clock_() - *hidden_at < reopen_guard;
}

void TrayPanel::hide() {
  if (!window_.exists()) return;
  // The time is stored only after a successful hide, since toggle takes it as the moment the panel
  // went away.
  if (window_.hide()) marks_.panel_hidden_at.replace(clock_());
}

void TrayPanel::on_panel_focus_changed(bool focused) {
  if (!focused) hide();
}

Result<LogicalPoint, AppError> TrayPanel::place(const LogicalRect& icon, double height) {
  auto monitor = displays_.monitor_at(icon_probe_point(icon));
  if (!monitor) return Err{runtime_error_from_framework_error(monitor.error())};
  // The query worked but the probe point lies on no monitor, so there is no area to place the
  // panel in.
  if (!*monitor) return Err{AppError(ErrorKind::NoDisplay)};
  return panel_position(icon, height, **monitor);
}

Result<void, AppError> TrayPanel::resize(double height) {
  if (!window_.exists()) return Ok{};
  const double h = clamp_panel_height(height);
  if (auto sized = shell_step(window_.set_size(panel_width, h)); !sized) return sized;
  const auto anchor = marks_.tray_anchor.read();
  // Without an anchor the panel was never opened, so the new size is enough. The window is checked
  // again because it may have closed since the first check.
  if (!anchor || !window_.exists()) return Ok{};
  // Uses the clamped height, the one the window really got, not the requested one.
  auto position = place(*anchor, h);
  if (!position) return Err{position.error()};
  return shell_step(window_.move(*position));
}

}  // namespace tolvo::tray
