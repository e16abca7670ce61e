// The content security policy of every page the shell serves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvo::shell {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

using ContentPolicy = std::vector<PolicyDirective>;

// The production policy, from the build settings.
ContentPolicy production_content_policy();
// While the pages come from the development server: inline scripts allowed (the server injects some), and
// its WebSocket plus plain HTTP to the loopback host reachable.
ContentPolicy development_content_policy(int dev_server_port);

// The policy text of one page: the page's inline-script hashes are added to "script-src" only;
// "style-src" and every other directive stay as given.
std::string policy_for_page(const ContentPolicy& policy, const std::vector<std::string>& script_hashes);

}  // namespace tolvo::shell
