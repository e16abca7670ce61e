#include "platform/shell/security/navigation_policy.hpp"

#include <gtest/gtest.h>

#include "platform/shell/security/app_origin.hpp"

namespace tolvo::shell {
namespace {

TEST(Navigation, StaysOnTheAppOriginAndSendsSecureLinksOut) {
  using enum NavigationVerdict;
  struct Case {
    const char* url;
    bool new_window;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"tolvo-app://localhost/index.html", false, allow},
      {"TOLVO-APP://LOCALHOST/overlay.html", false, allow},
      {"tolvo-app://localhost/index.html", true, refuse},
      {"tolvo-app://other/index.html", false, refuse},
      {"tolvo-app://localhost:8080/index.html", false, refuse},
      {"about:blank", false, allow},
      {"about:blank", true, refuse},
      {"https://www.roblox.com/users/1/profile", false, open_in_browser},
      {"https://example.com/", true, open_in_browser},
      {"https://user:pass@example.com/", false, refuse},
      {"http://example.com/", false, refuse},
      {"file:///etc/passwd", false, refuse},
      {"javascript:alert(1)", false, refuse},
      {"data:text/html,hi", false, refuse},
      {"tolvo://auth?ticket=1", false, refuse},
      {"not a url", false, refuse},
      {"https://exa mple.com/", false, refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.url, c.new_window), c.verdict) << c.url;
}

TEST(AppOrigin, BuildsUrlsOnTheOrigin) {
  EXPECT_EQ(app_url("/index.html"), "tolvo-app://localhost/index.html");
  EXPECT_TRUE(is_app_url(app_url("/panel.html")));
  EXPECT_FALSE(is_app_url("tolvo-app://user@localhost/"));
}

}  // namespace
}  // namespace tolvo::shell
