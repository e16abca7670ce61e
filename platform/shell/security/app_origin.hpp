// The one origin of the application's pages: a custom scheme registered as secure and CORS-enabled, with a
// fixed host, so every window shares local storage, storage events and cache storage.
#pragma once

#include <string>
#include <string_view>

namespace tolvo::shell {

inline constexpr std::string_view app_scheme = "tolvo-app";
inline constexpr std::string_view app_host = "localhost";
inline constexpr std::string_view app_origin = "tolvo-app://localhost";

// "tolvo-app://localhost" + path; `path` starts with "/".
std::string app_url(std::string_view path);

// True when `url` is on the app origin (scheme and host compared case-insensitively, no port, no user).
bool is_app_url(std::string_view url);

}  // namespace tolvo::shell
