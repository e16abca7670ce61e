/*
 * Carries the overlay controller's window operations to the shell window on the main thread. Most
 * operations go through one helper that looks the window up by label, runs the work there and
 * turns a missing window or a silent main loop into an error. Positions and monitor areas are
 * reported in physical pixels, whereas the shell works in logical ones, so the scale factor is
 * applied on the way out and divided away on the way in. The controller gets this window, the
 * delays and a callback that reads the position setting.
 */
#include "src/lib/overlay_bindings.hpp"

#include <cmath>

#include "build_config.hpp"
#include "src/state/app_state.hpp"
#include "src/tray/tray_panel.hpp"

namespace tolvo {
namespace {

const std::string missing_window = "window overlay does not exist";

// Rounds to the nearest whole pixel, halves away from zero: 150.5 gives 151 and -150.5 gives -151.
// A plain cast would drop the fraction.
int logical_pixels(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

shell::WindowOptions overlay_window_options() {
  shell::WindowOptions options;
  options.label = std::string(overlay::overlay_label);
  options.title = std::string(build::product_name);
  options.page = "/overlay.html";
  options.size = {static_cast<int>(overlay::overlay_width), static_cast<int>(overlay::overlay_height)};
  // Created hidden, so that it can be sized and placed before show_panel maps it.
  options.visible = false;
  options.decorated = false;
  options.title_bar = shell::TitleBar::page;
  options.resizable = true;
  options.transparent = true;
  options.shape_without_compositor = true;
  options.always_on_top = true;
  options.skip_taskbar = true;
  options.skip_pager = true;
  options.all_workspaces = true;
  // Showing never takes the keyboard from the game; a click into the card's fields still may.
  options.focus_on_map = false;
  options.accept_focus = true;
  // The card and the tray menu are small pages: one web process holds both. The main window keeps its own,
  // so a crash of theirs never reloads the moderation client.
  options.share_process_with = std::string(tray::panel_label);
  return options;
}

// The window is looked up afresh on each call, so no pointer outlives a closed window. Work that
// returns nothing yields a plain success.
template <class Work>
auto ShellOverlayWindow::with_window(Work work) -> Result<std::invoke_result_t<Work&, shell::Window&>, std::string> {
  using Answer = std::invoke_result_t<Work&, shell::Window&>;
  // Two results are nested here: the outer one fails when the main thread does not answer, the
  // inner one when the window is missing. The lines after the call flatten them into one.
  auto answered = main_.call([this, work = std::move(work)]() mutable -> Result<Answer, std::string> {
    shell::Window* window = main_.app().window(overlay::overlay_label);
    if (!window) return Err(missing_window);
    if constexpr (std::is_void_v<Answer>) {
      work(*window);
      return Ok{};
    } else {
      return work(*window);
    }
  });
  if (!answered) return Err(std::move(answered).error());
  return std::move(*answered);
}

// A main loop that does not answer counts as no window.
bool ShellOverlayWindow::exists() {
  return main_.call([this] { return main_.app().window(overlay::overlay_label) != nullptr; }).value_or(false);
}

// True means this call made the window, false that it was already there. The check and the
// creation run as one piece of work on the main thread, so two callers cannot both find it missing
// and create it twice.
Result<bool, std::string> ShellOverlayWindow::create_if_missing() {
  auto answered = main_.call([this]() -> Result<bool, std::string> {
    auto& app = main_.app();
    if (app.window(overlay::overlay_label)) return false;
    auto created = app.create_window(overlay_window_options());
    if (!created) return Err(std::move(created).error());
    (*created)->set_all_workspaces(true);
    return true;
  });
  if (!answered) return Err(std::move(answered).error());
  return std::move(*answered);
}

Result<void, std::string> ShellOverlayWindow::make_panel() {
  // The hints were given at creation; they are asserted again for a window manager that dropped them
  // while the window was unmapped.
  return with_window([](shell::Window& window) {
    window.set_always_on_top(true);
    window.set_all_workspaces(true);
  });
}

Result<bool, std::string> ShellOverlayWindow::is_visible() {
  return with_window([](shell::Window& window) { return window.is_visible(); });
}

Result<void, std::string> ShellOverlayWindow::hide() {
  return with_window([](shell::Window& window) { window.hide(); });
}

// The interface returns nothing here, so a missing window or a timeout is dropped.
void ShellOverlayWindow::show_panel() {
  (void)with_window([](shell::Window& window) { window.show(); });
}

Result<double, std::string> ShellOverlayWindow::scale_factor() {
  return with_window([](shell::Window& window) { return static_cast<double>(window.scale_factor()); });
}

// Logical position times the window's scale: (100, 50) at scale 2 is reported as (200, 100).
Result<overlay::PhysicalPoint, std::string> ShellOverlayWindow::outer_position() {
  return with_window([](shell::Window& window) {
    const double scale = window.scale_factor();
    const auto at = window.placed_position();
    return overlay::PhysicalPoint{at.x * scale, at.y * scale};
  });
}

// An empty optional is a success that says the window is on no known monitor; an error means the
// window itself could not be asked.
Result<std::optional<overlay::MonitorRect>, std::string> ShellOverlayWindow::current_monitor() {
  return with_window([](shell::Window& window) -> std::optional<overlay::MonitorRect> {
    auto monitor = window.monitor();
    if (!monitor) return std::nullopt;
    // The monitor's own factor is used for its rectangle, not the window's.
    const double scale = monitor->scale_factor;
    const auto& g = monitor->geometry;
    return overlay::MonitorRect{g.x * scale, g.y * scale, g.width * scale, g.height * scale};
  });
}

// Takes logical pixels, as set_position does; neither applies the scale.
Result<void, std::string> ShellOverlayWindow::set_size(double width, double height) {
  return with_window([width, height](shell::Window& window) {
    window.set_size({logical_pixels(width), logical_pixels(height)});
  });
}

Result<void, std::string> ShellOverlayWindow::set_position(double x, double y) {
  return with_window([x, y](shell::Window& window) { window.move({logical_pixels(x), logical_pixels(y)}); });
}

// The counterpart of outer_position: physical pixels are divided by the scale and then rounded. At
// scale 2, x = 301 becomes 150.5 and the window moves to 151, so an odd pixel is not hit exactly.
Result<void, std::string> ShellOverlayWindow::set_outer_position(int x, int y) {
  return with_window([x, y](shell::Window& window) {
    const double scale = window.scale_factor();
    window.move({logical_pixels(x / scale), logical_pixels(y / scale)});
  });
}

Result<void, std::string> ShellOverlayWindow::emit(std::string_view event, std::string payload_json) {
  // Parsed on the calling thread with exceptions turned off; bad text comes back as a discarded
  // value and is refused before the main thread is involved.
  auto payload = json::Value::parse(payload_json, nullptr, false);
  if (payload.is_discarded()) return Err(std::string("the event payload is not JSON"));
  // The event name is copied because the view may not outlive work queued for the main thread.
  return with_window([this, event = std::string(event), payload = std::move(payload)](shell::Window& window) mutable {
    main_.app().bridge().emit_to(window.label(), std::move(event), std::move(payload));
  });
}

// The controller is declared last, so the window and the delays it is given already exist. The
// callback keeps a reference to the registry, which must outlive this object, and reads the
// setting anew at each call, so a changed position takes effect without a restart.
OverlayBindings::OverlayBindings(shell::Application& app, const state::StateRegistry& states)
    : main_(app), controller_(window_, delays_, [&states] {
        return states.get<state::AppState>().settings.read().behaviour.overlay_position;
      }) {}

}  // namespace tolvo
