#pragma once

#include <string>

#include "platform/shell/gtk/window_options.hpp"

namespace tolvo::shell {

// The application's main window: "main", /index.html, 1360 x 860, at least 760 x 560, centred, visible,
// decorated and resizable, with the page drawing its own title bar and window buttons.
WindowOptions main_window_options(std::string title);

}  // namespace tolvo::shell
