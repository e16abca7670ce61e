// URLs as the shell's checks see them, parsed by GLib's RFC 3986 parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvo::shell {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty for URLs without an authority
  int port = -1;       // -1 when none is given
  bool has_userinfo = false;
  std::string path;
};

// Nothing for texts that are not absolute URLs or that hold control characters or spaces.
std::optional<UrlParts> parse_url(std::string_view url);

}  // namespace tolvo::shell
