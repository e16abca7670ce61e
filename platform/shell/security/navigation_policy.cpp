#include "platform/shell/security/navigation_policy.hpp"

#include "platform/shell/security/app_origin.hpp"
#include "platform/shell/security/url_parts.hpp"

namespace tolvo::shell {

NavigationVerdict decide_navigation(std::string_view url, bool new_window) {
  const auto parts = parse_url(url);
  if (!parts) return NavigationVerdict::refuse;
  if (parts->scheme == "https" && !parts->host.empty() && !parts->has_userinfo) return NavigationVerdict::open_in_browser;
  if (new_window) return NavigationVerdict::refuse;
  if (is_app_url(url)) return NavigationVerdict::allow;
  // Frames a page makes for itself (empty or srcdoc frames) stay in the page.
  if (url == "about:blank" || url == "about:srcdoc") return NavigationVerdict::allow;
  return NavigationVerdict::refuse;
}

}  // namespace tolvo::shell
