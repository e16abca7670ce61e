/*
 * Parses scope patterns into scheme, host and path glob, and tests URLs against them part by part.
 */
#include "platform/shell/security/url_pattern.hpp"

#include "platform/base/ascii.hpp"
#include "platform/shell/security/url_parts.hpp"

namespace tolvo::shell {
namespace {

// Backtracks to the last star only. With "/a*c" and "/abcc", the star first takes "b", the first
// "c" matches but text is left over, so the star grows to "bc" and the last "c" matches.
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<UrlPattern> UrlPattern::parse(std::string_view pattern) {
  const auto separator = pattern.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  UrlPattern parsed;
  parsed.scheme_ = ascii::to_lower(pattern.substr(0, separator));
  std::string_view rest = pattern.substr(separator + 3);
  const auto slash = rest.find('/');
  parsed.host_ = ascii::to_lower(rest.substr(0, slash));
  parsed.path_ = slash == std::string_view::npos ? "*" : std::string(rest.substr(slash));
  // A star may only stand for the whole host, so "*.host" is rejected, as are user names and
  // ports.
  if (parsed.host_.empty() || (parsed.host_ != "*" && parsed.host_.find_first_of("*@:") != std::string::npos)) {
    return std::nullopt;
  }
  return parsed;
}

bool UrlPattern::matches(std::string_view url) const {
  const auto parts = parse_url(url);
  if (!parts || parts->scheme != scheme_ || parts->host.empty() || parts->has_userinfo) return false;
  // A named host admits no explicit port, not even ":443"; the host "*" admits any.
  if (host_ != "*" && (parts->host != host_ || parts->port >= 0)) return false;
  const std::string path = parts->path.empty() ? "/" : parts->path;
  return glob_matches(path_, path);
}

}  // namespace tolvo::shell
