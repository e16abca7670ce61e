// Where a page may go: app windows stay on the app origin; secure web addresses open in the system
// browser; everything else is refused.
#pragma once

#include <string_view>

namespace tolvo::shell {

enum class NavigationVerdict { allow, open_in_browser, refuse };

// `new_window` is true for target=_blank links and window.open.
NavigationVerdict decide_navigation(std::string_view url, bool new_window);

}  // namespace tolvo::shell
