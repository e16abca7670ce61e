/*
 * Builds the policy as an ordered list of directives and turns it into text for one page. The
 * development policy is a copy of the production one with sources added to two directives, so a
 * production change reaches both.
 */
#include "platform/shell/security/content_policy.hpp"

#include "build_config.hpp"

namespace tolvo::shell {
namespace {

std::vector<std::string> roblox_thumbnail_hosts() {
  std::vector<std::string> hosts{"https://tr.rbxcdn.com"};
  for (int i = 0; i < 8; ++i) hosts.push_back("https://t" + std::to_string(i) + ".rbxcdn.com");
  return hosts;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

// Resource types without an entry fall back to default-src. base-uri and form-action have no such
// fallback, so they need their own lines.
ContentPolicy production_content_policy() {
  const std::string api(build::api_origin), cdn(build::discord_cdn_origin), web(build::web_origin),
      game(build::game_api_origin);
  std::vector<std::string> connect{"'self'", api, cdn, web};
  append(connect, roblox_thumbnail_hosts());
  std::vector<std::string> images{"'self'", "data:", "blob:", cdn, web, game};
  append(images, roblox_thumbnail_hosts());
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"connect-src", connect},
      {"img-src", images},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"font-src", {"'self'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
  };
}

ContentPolicy development_content_policy(int dev_server_port) {
  ContentPolicy policy = production_content_policy();
  // Directives are matched by name; renaming one in the production list would silently drop its
  // additions here.
  for (auto& directive : policy) {
    // Browsers ignore 'unsafe-inline' in a directive that also carries a hash, so adding script
    // hashes to this policy would switch it off.
    if (directive.name == "script-src") directive.sources.push_back("'unsafe-inline'");
    if (directive.name == "connect-src") {
      append(directive.sources,
             {"ws://localhost:" + std::to_string(dev_server_port), "http://localhost:*", "http://127.0.0.1:*"});
    }
  }
  return policy;
}

std::string policy_for_page(const ContentPolicy& policy, const std::vector<std::string>& script_hashes) {
  std::string text;
  for (const auto& directive : policy) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const auto& source : directive.sources) text += " " + source;
    if (directive.name == "script-src") {
      for (const auto& hash : script_hashes) text += " " + hash;
    }
  }
  return text;
}

}  // namespace tolvo::shell
