// The application's icon in the desktop's tray. Where a StatusNotifierWatcher runs on the session bus the
// icon is a StatusNotifierItem of ours; without one (an XEmbed tray) it is a GtkStatusIcon. The icon
// moves between the two as the watcher comes and goes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/result.hpp"
#include "platform/shell/gtk/window_icon.hpp"

namespace tolvo::trayicon {

struct IconClick {
  enum class Kind { click, double_click };
  enum class Button { left, middle, right };
  enum class State { down, up };
  Kind kind = Kind::click;
  Button button = Button::left;
  State state = State::up;
  // The icon's rectangle, or an empty one at the click when the tray tells only the click's position.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Device pixels (X root-window coordinates) or GDK's logical pixels.
  bool physical = true;
};

struct TrayIconOptions {
  std::string id;
  std::string title;  // also the tooltip
  shell::RgbaImage image;
};

enum class TrayMode {
  pending,          // waiting to hear whether a watcher runs
  status_notifier,  // registered with the session bus's watcher
  embedded,         // the GtkStatusIcon fallback
};

class TrayIcon {
 public:
  using ClickHandler = std::function<void(const IconClick&)>;

  // Fails when the item cannot be put on a working session bus. Without a session bus the fallback icon
  // is used from the start.
  static Result<std::unique_ptr<TrayIcon>, std::string> create(TrayIconOptions options, ClickHandler on_click);
  virtual ~TrayIcon() = default;

  virtual TrayMode mode() const = 0;
  // The bus name the item is registered under; empty without a session bus.
  virtual std::string bus_name() const = 0;
};

}  // namespace tolvo::trayicon
