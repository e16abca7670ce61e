#include "platform/shell/security/permissions.hpp"

#include <gtest/gtest.h>

#include "build_config.hpp"

namespace tolvo::shell {
namespace {

constexpr std::string_view app_page = "tolvo-app://localhost/index.html";

class Permissions : public ::testing::Test {
 protected:
  PermissionTable table = PermissionTable::build(build::api_origin);
};

TEST_F(Permissions, HoldsEveryCommandAndScopeOfTheTable) {
  EXPECT_EQ(table.command_count(), 106u);
  EXPECT_EQ(table.scope_count(), 12u);
  EXPECT_EQ(table.commands_of("main"), 105u);
  EXPECT_EQ(table.commands_of("overlay"), 102u);
  EXPECT_EQ(table.commands_of("panel"), 93u);
  EXPECT_EQ(table.commands_of("settings"), 0u);
}

TEST_F(Permissions, GrantsByWindowLabel) {
  struct Case {
    const char* command;
    bool main, overlay, panel;
  };
  const Case cases[] = {
      {"plugin:window|close", true, false, false},
      {"plugin:window|minimize", true, false, false},
      {"plugin:window|toggle_maximize", true, false, false},
      {"plugin:window|start_dragging", true, true, false},
      {"plugin:window|set_focus", false, true, false},
      {"plugin:window|is_maximized", true, true, true},
      {"plugin:deep-link|get_current", true, false, false},
      {"plugin:clipboard-manager|write_text", true, true, false},
      {"plugin:opener|open_url", true, true, false},
      {"plugin:http|fetch", true, true, false},
      {"plugin:http|fetch_cancel_body", true, true, false},
      {"plugin:event|emit_to", true, true, true},
      {"plugin:event|listen", true, true, true},
      {"plugin:log|log", true, true, true},
      {"plugin:menu|set_as_help_menu_for_nsapp", true, true, true},
      {"plugin:window|set_size", false, false, false},
      {"quit_app", false, false, false},  // own commands are not in the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.allows(c.command, "main", app_page), c.main) << c.command;
    EXPECT_EQ(table.allows(c.command, "overlay", app_page), c.overlay) << c.command;
    EXPECT_EQ(table.allows(c.command, "panel", app_page), c.panel) << c.command;
  }
}

TEST_F(Permissions, LabelsMatchWholeAndOnlyAppPagesGetGrants) {
  EXPECT_FALSE(table.allows("plugin:window|close", "mai", app_page));
  EXPECT_FALSE(table.allows("plugin:window|close", "main2", app_page));
  EXPECT_FALSE(table.allows("plugin:window|close", "Main", app_page));
  EXPECT_FALSE(table.allows("plugin:window|close", "main", "https://example.com/"));
  EXPECT_FALSE(table.allows("plugin:window|close", "main", "tolvo-app://elsewhere/index.html"));
  EXPECT_FALSE(table.allows("plugin:log|log", "main", "about:blank"));
}

TEST_F(Permissions, ScopesLimitTheAddresses) {
  const std::string api(build::api_origin);
  struct Case {
    const char* command;
    const char* label;
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:http|fetch", "main", api + "/v1/me/account", true},
      {"plugin:http|fetch", "overlay", api + "/v1/servers/1/erlc/players?x=1", true},
      {"plugin:http|fetch", "main", api + "/", true},
      {"plugin:http|fetch", "main", "http://" + api.substr(8) + "/v1/me", false},
      {"plugin:http|fetch", "main", api + ".evil.example/v1", false},
      {"plugin:http|fetch", "main", "https://user@" + api.substr(8) + "/v1", false},
      {"plugin:http|fetch", "main", api + ":8443/v1", false},
      {"plugin:http|fetch", "main", "https://users.roblox.com/v1/users", false},
      {"plugin:http|fetch", "main", "https://discord.com/api", false},
      {"plugin:http|fetch", "panel", api + "/v1/me", false},
      {"plugin:opener|open_url", "main", "https://www.roblox.com/users/1/profile", true},
      {"plugin:opener|open_url", "overlay", "https://example.com", true},
      {"plugin:opener|open_url", "main", "http://example.com", false},
      {"plugin:opener|open_url", "main", "mailto:someone@example.com", false},
      {"plugin:opener|open_url", "main", "file:///etc/passwd", false},
      {"plugin:opener|open_url", "main", "https://", false},
      {"plugin:opener|open_url", "panel", "https://example.com", false},
      {"plugin:window|close", "main", "https://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(table.allows_url(c.command, c.label, c.url), c.allowed) << c.command << " " << c.url;
}

TEST_F(Permissions, NumbersScopesInTheOrderOfTheirGrants) {
  ASSERT_NE(table.scope(1), nullptr);
  EXPECT_EQ(table.scope(1)->allow, std::vector<std::string>{"https://*"});
  for (int number : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
    EXPECT_EQ(table.scope(number)->allow, std::vector<std::string>{std::string(build::api_origin) + "/*"}) << number;
    EXPECT_TRUE(table.scope(number)->deny.empty());
  }
  EXPECT_EQ(table.scope(7)->allow, std::vector<std::string>{"https://*"});
  EXPECT_EQ(table.scope(13), nullptr);
  const auto* grants = table.grants("plugin:http|fetch");
  ASSERT_NE(grants, nullptr);
  ASSERT_EQ(grants->size(), 2u);
  EXPECT_EQ((*grants)[0].label, "main");
  EXPECT_EQ((*grants)[0].scope, 2);
  EXPECT_EQ((*grants)[1].label, "overlay");
  EXPECT_EQ((*grants)[1].scope, 8);
}

TEST(PermissionRefusal, NamesTheCommand) {
  EXPECT_EQ(acl_refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

}  // namespace
}  // namespace tolvo::shell
