// URL patterns of the command scopes: "<scheme>://<host>/<path glob>", where the host may be "*" (any host)
// and "*" in the path matches any run of characters. "https://*" admits every address of that scheme.
// URLs are compared by their parsed parts, so user names, ports and look-alike hosts cannot slip through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvo::shell {

class UrlPattern {
 public:
  static std::optional<UrlPattern> parse(std::string_view pattern);
  bool matches(std::string_view url) const;

 private:
  std::string scheme_;
  std::string host_;  // "*" for any host
  std::string path_;  // glob; "*" for any path
};

}  // namespace tolvo::shell
