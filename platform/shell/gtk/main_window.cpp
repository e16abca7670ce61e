/*
 * Fixes the main window's options in one place; Window::build() reads such options when it makes
 * the widgets.
 */
#include "platform/shell/gtk/main_window.hpp"

namespace tolvo::shell {

WindowOptions main_window_options(std::string title) {
  WindowOptions options;
  options.label = "main";
  options.title = std::move(title);
  options.page = "/index.html";
  options.size = {1360, 860};
  options.min_size = Size{760, 560};
  options.center = true;
  options.visible = true;
  options.decorated = true;
  // Together with `decorated` this makes build() install an empty title bar widget.
  options.title_bar = TitleBar::page;
  options.resizable = true;
  options.background = "#0a0a0a";
  return options;
}

}  // namespace tolvo::shell
