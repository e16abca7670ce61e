// The tray panel: a small window that a click on the tray icon opens under the icon and a second click,
// a lost focus or the page closes again. Runs on the main thread; reaches the window and the displays
// only through the two interfaces below.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/base/rw_cell.hpp"
#include "src/error/app_error.hpp"
#include "src/tray/panel_placement.hpp"

namespace tolvo::tray {

inline constexpr std::string_view tray_target = "tolvo_ondel_lib::tray";
inline constexpr std::string_view panel_label = "panel";
// A click that lands this soon after the panel hid was the click that took its focus away.
inline constexpr std::chrono::milliseconds reopen_guard{250};

struct TrayEvent {
  enum class Kind { click, double_click };
  enum class Button { left, middle, right };
  enum class ButtonState { down, up };
  Kind kind = Kind::click;
  Button button = Button::left;
  ButtonState state = ButtonState::up;
  IconRect icon;
};

// Window "panel" as the tray sees it. Every operation fails with the shell's text, for example when the
// window has been closed in the meantime.
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;
  virtual bool exists() = 0;
  // Builds the window hidden and visible on all workspaces, with its focus-loss handler.
  virtual Result<void, std::string> create() = 0;
  virtual Result<bool, std::string> is_visible() = 0;
  virtual Result<void, std::string> hide() = 0;
  virtual Result<void, std::string> show() = 0;
  virtual Result<void, std::string> focus() = 0;
  virtual Result<void, std::string> move(LogicalPoint top_left) = 0;
  virtual Result<void, std::string> set_size(double width, double height) = 0;
  // The page's height in physical pixels; none when it cannot be read.
  virtual std::optional<double> inner_height_pixels() = 0;
  virtual std::optional<double> scale() = 0;
};

class Displays {
 public:
  virtual ~Displays() = default;
  // The scale factor of the main display; none when it cannot be read.
  virtual std::optional<double> main_display_scale() = 0;
  // The monitor holding a point in logical points; none when the point is on no monitor.
  virtual Result<std::optional<MonitorArea>, std::string> monitor_at(LogicalPoint point) = 0;
};

using Instant = std::chrono::steady_clock::time_point;

// The two values that outlive a single click: where the icon was when the panel last opened, and when
// the panel last hid. Each is only ever read or replaced whole.
struct PanelMarks {
  RwCell<std::optional<LogicalRect>> tray_anchor;
  RwCell<std::optional<Instant>> panel_hidden_at;
};

class TrayPanel {
 public:
  using Clock = std::function<Instant()>;

  TrayPanel(PanelWindow& window, Displays& displays, PanelMarks& marks,
            Clock clock = [] { return std::chrono::steady_clock::now(); })
      : window_(window), displays_(displays), marks_(marks), clock_(std::move(clock)) {}

  // Opens or closes the panel on a released click; failures are logged.
  void on_tray_icon_event(const TrayEvent& event);
  // Hides the panel and remembers when; a panel that cannot be hidden is left as it is.
  void hide();
  void on_panel_focus_changed(bool focused);
  Result<LogicalPoint, AppError> place(const LogicalRect& icon, double height);
  // The page's content height; `height` must be finite. Keeps the panel under the icon it opened at.
  Result<void, AppError> resize(double height);

 private:
  Result<void, AppError> toggle(const IconRect& icon);
  Result<void, AppError> open(const IconRect& icon, double main_scale);
  double current_height(double main_scale);
  bool hid_moments_ago();

  PanelWindow& window_;
  Displays& displays_;
  PanelMarks& marks_;
  Clock clock_;
};

}  // namespace tolvo::tray
