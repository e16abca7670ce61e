/*
 * Splits a URL into the parts that the navigation and scope checks compare, using GLib's GUri.
 */
#include "platform/shell/security/url_parts.hpp"

#include <glib.h>

#include <algorithm>

#include "platform/base/ascii.hpp"

namespace tolvo::shell {

std::optional<UrlParts> parse_url(std::string_view url) {
  // This must come before the parse: a NUL inside the view would end c_str() early, and GLib would
  // judge only the front of the text.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return std::nullopt;
  std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  UrlParts parts;
  // GLib returns null for a missing part, which becomes an empty string here.
  auto lower = [](const char* value) { return ascii::to_lower(value ? value : ""); };
  parts.scheme = lower(g_uri_get_scheme(uri));
  parts.host = lower(g_uri_get_host(uri));
  parts.port = g_uri_get_port(uri);
  parts.has_userinfo = g_uri_get_userinfo(uri) != nullptr;
  parts.path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  return parts;
}

}  // namespace tolvo::shell
