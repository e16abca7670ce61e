#include "platform/shell/security/content_policy.hpp"

#include <gtest/gtest.h>

#include "build_config.hpp"

namespace tolvo::shell {
namespace {

TEST(ContentPolicy, ListsTheNineDirectivesInOrder) {
  const auto policy = production_content_policy();
  std::vector<std::string> names;
  for (const auto& directive : policy) names.push_back(directive.name);
  EXPECT_EQ(names, (std::vector<std::string>{"default-src", "script-src", "connect-src", "img-src", "style-src",
                                             "font-src", "object-src", "base-uri", "form-action"}));
  const std::string text = policy_for_page(policy, {});
  EXPECT_TRUE(text.starts_with("default-src 'self'; script-src 'self'; connect-src 'self' " +
                               std::string(build::api_origin) + " " + std::string(build::discord_cdn_origin) + " " +
                               std::string(build::web_origin) + " https://tr.rbxcdn.com https://t0.rbxcdn.com"))
      << text;
  EXPECT_NE(text.find("https://t7.rbxcdn.com; img-src 'self' data: blob: " + std::string(build::discord_cdn_origin) +
                      " " + std::string(build::web_origin) + " " + std::string(build::game_api_origin) +
                      " https://tr.rbxcdn.com"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(
      "; style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'"))
      << text;
}

TEST(ContentPolicy, AddsScriptHashesToScriptSrcOnly) {
  const std::string text = policy_for_page(production_content_policy(), {"'sha256-AAA='", "'sha256-BBB='"});
  EXPECT_NE(text.find("script-src 'self' 'sha256-AAA=' 'sha256-BBB=';"), std::string::npos) << text;
  EXPECT_NE(text.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << text;
  EXPECT_EQ(text.find("sha256", text.find("connect-src")), std::string::npos) << "hashes only in script-src";
}

TEST(ContentPolicy, DevelopmentPolicyOpensInlineScriptsAndTheLoopbackHostOnly) {
  const std::string production = policy_for_page(production_content_policy(), {});
  const std::string development = policy_for_page(development_content_policy(1420), {});
  std::string expected = production;
  expected.replace(expected.find("script-src 'self';"), 18, "script-src 'self' 'unsafe-inline';");
  const auto connect_end = expected.find("; img-src");
  expected.insert(connect_end, " ws://localhost:1420 http://localhost:* http://127.0.0.1:*");
  EXPECT_EQ(development, expected);
}

}  // namespace
}  // namespace tolvo::shell
