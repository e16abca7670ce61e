// How a window is made. Defaults are those of an ordinary application window.
#pragma once

#include <optional>
#include <string>

#include "platform/shell/gtk/geometry.hpp"

namespace tolvo::shell {

enum class TitleBar {
  system,  // the window manager's title bar
  page,    // no title bar or title text of the system's; the page draws its own
};

struct WindowOptions {
  std::string label;
  std::string title;
  std::string page = "/index.html";  // path on the app origin
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool center = false;
  std::optional<Point> position;  // ignored when center is set
  bool visible = true;
  bool decorated = true;
  TitleBar title_bar = TitleBar::system;
  bool resizable = true;
  bool maximized = false;
  bool transparent = false;     // RGBA visual, the page's background shows the desktop
  // A CSS colour for the window's own frame and the view before the page paints, so that a window
  // whose page draws its own bar looks like one surface; empty keeps the theme's.
  std::string background;
  // Without a compositing manager, show only the page's elements marked data-window-shape.
  bool shape_without_compositor = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool skip_pager = false;
  bool all_workspaces = false;
  bool focus_on_map = true;
  bool accept_focus = true;
  // The label of a window whose web process this window's page joins when that window already exists,
  // instead of starting one of its own. Both pages end together when that process dies.
  std::string share_process_with;
};

}  // namespace tolvo::shell
