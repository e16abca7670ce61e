#include "platform/shell/security/app_origin.hpp"

#include "platform/shell/security/url_parts.hpp"

namespace tolvo::shell {

std::string app_url(std::string_view path) { return std::string(app_origin) + std::string(path); }

bool is_app_url(std::string_view url) {
  auto parts = parse_url(url);
  return parts && parts->scheme == app_scheme && parts->host == app_host && parts->port < 0 && !parts->has_userinfo;
}

}  // namespace tolvo::shell
