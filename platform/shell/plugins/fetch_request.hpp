// A page's HTTP request as the HTTP plugin receives it ("clientConfig"), checked before anything is sent.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"

namespace tolvo::shell {

struct FetchRequest {
  std::string method;  // upper case
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::chrono::milliseconds connect_timeout{0};  // zero leaves libcurl's own limit
};

// Reads {method, url, headers: [[name, value]...], data, connectTimeout}. Header values with CR, LF or
// NUL, header names that are not tokens, and bodies on GET or HEAD are refused.
Result<FetchRequest, std::string> parse_client_config(const json::Value& config);

// The address as libcurl will send it, so that a scope check sees what goes out. Fails for texts that are
// not absolute http(s) URLs.
Result<std::string, std::string> normalized_url(const std::string& url);

// Zeroes the header values, which may be secrets, before the request is dropped.
void wipe_headers(FetchRequest& request);

}  // namespace tolvo::shell
