/*
 * Connects the toolkit-neutral tray panel logic to real windows, monitors and a tray icon. Icon
 * clicks are translated and passed to `panel_`, which acts through the window and display
 * adapters; the window's focus changes travel back to it through a stored handler. The constructor
 * sets that handler, so it is in place before `create_tray_panel` builds the window. Failures come
 * back as error texts or empty values, and the creating steps turn them into an `AppError`.
 */
#include "src/lib/tray_bindings.hpp"

#include <cmath>

#include "build_config.hpp"
#include "platform/shell/gtk/monitors.hpp"
#include "platform/shell/gtk/window_icon.hpp"
#include "src/overlay/overlay_panel.hpp"
#include "src/pipeline/monitor_at_cursor.hpp"

namespace tolvo {
namespace {

shell::WindowOptions panel_window_options() {
  shell::WindowOptions options;
  options.label = std::string(tray::panel_label);
  options.title = std::string(build::product_name);
  options.page = "/panel.html";
  options.size = {static_cast<int>(tray::panel_width), static_cast<int>(tray::default_panel_height)};
  options.resizable = true;
  // Created out of sight; it appears when `show` is called.
  options.visible = false;
  options.transparent = true;
  options.shape_without_compositor = true;
  options.decorated = false;
  options.always_on_top = true;
  // A pop-over, not a window of its own in the task bar or pager.
  options.skip_taskbar = true;
  options.skip_pager = true;
  options.share_process_with = std::string(overlay::overlay_label);  // see overlay_window_options
  return options;
}

tray::TrayEvent tray_event(const trayicon::IconClick& click) {
  using Click = trayicon::IconClick;
  tray::TrayEvent event;
  // Each choice here ends in a catch-all: a kind other than click becomes a double click, a button
  // other than left or middle becomes right, and a state other than up becomes down. A value added
  // to `IconClick` would land there without a compile error.
  event.kind = click.kind == Click::Kind::click ? tray::TrayEvent::Kind::click : tray::TrayEvent::Kind::double_click;
  event.button = click.button == Click::Button::left     ? tray::TrayEvent::Button::left
                 : click.button == Click::Button::middle ? tray::TrayEvent::Button::middle
                                                         : tray::TrayEvent::Button::right;
  event.state = click.state == Click::State::up ? tray::TrayEvent::ButtonState::up : tray::TrayEvent::ButtonState::down;
  // The numbers are passed on unscaled, so the unit tag must travel with them for the receiver to
  // read them correctly.
  event.icon = {double(click.x), double(click.y), double(click.width), double(click.height),
                click.physical ? tray::IconRect::Units::physical : tray::IconRect::Units::logical};
  return event;
}

}  // namespace

Result<shell::Window*, std::string> ShellPanelWindow::panel() {
  shell::Window* window = app_.window(tray::panel_label);
  // The operations returning a `Result` pass this text on; the two size queries turn it into an
  // empty value.
  if (!window) return Err(std::string("window panel does not exist"));
  return window;
}

Result<void, std::string> ShellPanelWindow::create() {
  // Does not look for an existing panel; `create_tray_panel` makes that check before calling.
  auto created = app_.create_window(panel_window_options());
  if (!created) return Err(created.error());
  (*created)->set_all_workspaces(true);
  (*created)->on_focus_changed([this](bool focused) {
    // The handler is looked up at each focus change, and without one the change is ignored. The
    // callback holds `this`, so this object must outlive the window's callbacks.
    if (on_focus_changed_) on_focus_changed_(focused);
  });
  return Ok{};
}

Result<bool, std::string> ShellPanelWindow::is_visible() {
  auto window = panel();
  if (!window) return Err(window.error());
  return (*window)->is_visible();
}

Result<void, std::string> ShellPanelWindow::hide() {
  auto window = panel();
  if (!window) return Err(window.error());
  (*window)->hide();
  return Ok{};
}

Result<void, std::string> ShellPanelWindow::show() {
  auto window = panel();
  if (!window) return Err(window.error());
  (*window)->show();
  return Ok{};
}

Result<void, std::string> ShellPanelWindow::focus() {
  auto window = panel();
  if (!window) return Err(window.error());
  (*window)->focus();
  return Ok{};
}

// Rounds to the nearest whole position, halves away from zero: 10.4 gives 10, 10.5 gives 11 and
// -10.5 gives -11.
Result<void, std::string> ShellPanelWindow::move(tray::LogicalPoint top_left) {
  auto window = panel();
  if (!window) return Err(window.error());
  (*window)->move({static_cast<int>(std::lround(top_left.x)), static_cast<int>(std::lround(top_left.y))});
  return Ok{};
}

Result<void, std::string> ShellPanelWindow::set_size(double width, double height) {
  auto window = panel();
  if (!window) return Err(window.error());
  // Rounded up so the page's content is never cut off.
  (*window)->set_size({static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))});
  return Ok{};
}

std::optional<double> ShellPanelWindow::inner_height_pixels() {
  auto window = panel();
  if (!window) return std::nullopt;
  // The window's height times its scale: 400 at scale 2 gives 800.
  return double((*window)->inner_size().height) * (*window)->scale_factor();
}

std::optional<double> ShellPanelWindow::scale() {
  auto window = panel();
  if (!window) return std::nullopt;
  return double((*window)->scale_factor());
}

std::optional<double> ShellDisplays::main_display_scale() {
  auto primary = shell::primary_monitor();
  // Without a primary monitor there is no scale to report, and the caller has to choose one.
  if (!primary) return std::nullopt;
  return double(primary->scale_factor);
}

Result<std::optional<tray::MonitorArea>, std::string> ShellDisplays::monitor_at(tray::LogicalPoint point) {
  // Three outcomes are kept apart: a failed query is an error, a point on no monitor is a success
  // holding nothing, and a hit is converted to the tray's own type.
  const auto found = pipeline::monitor_at_cursor(monitors_, point.x, point.y);
  if (const auto* failure = std::get_if<pipeline::ShellFailure>(&found)) return Err(failure->text);
  const auto* area = std::get_if<pipeline::MonitorArea>(&found);
  if (!area) return std::optional<tray::MonitorArea>();
  return std::optional<tray::MonitorArea>(
      tray::MonitorArea{double(area->x), double(area->y), double(area->width), double(area->height), area->scale});
}

TrayBindings::TrayBindings(shell::Application& app)
    : main_(app), window_(app), displays_(main_), panel_(window_, displays_, marks_) {
  // Members are built in the order the class declares them, so `main_`, `window_`, `displays_` and
  // `marks_` must stay declared before `panel_`, which is made from them. The handler captures
  // `this`; the class cannot be copied or moved, so that address stays valid for the object's
  // lifetime.
  window_.on_focus_changed([this](bool focused) { panel_.on_panel_focus_changed(focused); });
}

Result<void, AppError> TrayBindings::create_tray_panel() {
  // An existing panel counts as success, so calling again does not build a second window.
  if (window_.exists()) return Ok{};
  if (auto created = window_.create(); !created) return Err{runtime_error_from_framework_error(created.error())};
  return Ok{};
}

Result<void, AppError> TrayBindings::create_tray_icon() {
  auto image = shell::default_window_icon();
  if (!image) return Err{AppError::runtime("window icon: " + image.error())};
  trayicon::TrayIconOptions options{std::string(tray_icon_id), std::string(build::product_name), std::move(*image)};
  // Runs on each icon click and reaches `panel_` through `this`, so the bindings must outlive the
  // icon's callbacks.
  auto icon = trayicon::TrayIcon::create(std::move(options), [this](const trayicon::IconClick& click) {
    panel_.on_tray_icon_event(tray_event(click));
  });
  if (!icon) return Err{runtime_error_from_framework_error(icon.error())};
  // Stored only after success: a failed attempt leaves `icon()` as it was, null if no icon was
  // made before.
  icon_ = std::move(*icon);
  return Ok{};
}

}  // namespace tolvo
