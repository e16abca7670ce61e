/*
 * Turns a page's JSON into a FetchRequest, stopping at the first field that does not fit and
 * returning a text for the page. The method is read first, because whether a body is acceptable
 * depends on it. The url is only checked for being non-empty text while parsing; normalized_url
 * does the real address check as a separate step, so a caller can compare both forms. Whoever
 * drops a parsed request calls wipe_headers on it.
 */
#include "platform/shell/plugins/fetch_request.hpp"

#include <curl/curl.h>
#include <string.h>

#include <algorithm>
#include <cctype>

#include "platform/http/client.hpp"

namespace tolvo::shell {
namespace {

// The lambda takes unsigned char because std::isalnum is undefined for negative values, which a
// plain char can hold for bytes above 127.
bool is_token(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A missing or null method means GET. Upper-casing comes before the comparisons, so "connect" is
// refused like "CONNECT", and the later body check sees "GET" for "get".
Result<std::string, std::string> read_method(const json::Value& config) {
  const auto method = config.find("method");
  if (method == config.end() || method->is_null()) return std::string("GET");
  if (!method->is_string() || !is_token(method->get<std::string>())) {
    return Err(std::string("the request method is not valid"));
  }
  std::string text = method->get<std::string>();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  // CONNECT and TRACE are refused by browsers' fetch too.
  if (text == "CONNECT" || text == "TRACE" || text == "TRACK") return Err("the method " + text + " is not allowed");
  return text;
}

// Keeps the order of the list and repeated names. One bad entry refuses the whole request; the
// error quotes the header's name only when it is a token.
Result<std::vector<std::pair<std::string, std::string>>, std::string> read_headers(const json::Value& config) {
  std::vector<std::pair<std::string, std::string>> headers;
  const auto list = config.find("headers");
  if (list == config.end() || list->is_null()) return headers;
  if (!list->is_array()) return Err(std::string("the request headers must be a list of [name, value] pairs"));
  for (const auto& pair : *list) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return Err(std::string("the request headers must be a list of [name, value] pairs"));
    }
    std::string name = pair[0].get<std::string>();
    std::string value = pair[1].get<std::string>();
    // The value may be a secret and is never repeated.
    if (!http::is_sendable_header({name, value})) return Err("the header " + (is_token(name) ? name : "name") + " is not valid");
    headers.emplace_back(std::move(name), std::move(value));
  }
  return headers;
}

}  // namespace

Result<FetchRequest, std::string> parse_client_config(const json::Value& config) {
  if (!config.is_object()) return Err(std::string("the request needs a clientConfig object"));
  FetchRequest request;

  auto method = read_method(config);
  if (!method) return Err(method.error());
  request.method = std::move(*method);

  const auto url = config.find("url");
  if (url == config.end() || !url->is_string() || url->get<std::string>().empty()) {
    return Err(std::string("the request needs a url"));
  }
  request.url = url->get<std::string>();

  auto headers = read_headers(config);
  if (!headers) return Err(headers.error());
  request.headers = std::move(*headers);

  const auto data = config.find("data");
  // Null counts as no body, but an empty string is a body, so "data": "" on a GET is refused.
  if (data != config.end() && !data->is_null()) {
    if (!data->is_string()) return Err(std::string("the request body must be text"));
    if (request.method == "GET" || request.method == "HEAD") {
      return Err("a " + request.method + " request cannot have a body");
    }
    request.body = data->get<std::string>();
  }

  const auto timeout = config.find("connectTimeout");
  if (timeout != config.end() && !timeout->is_null()) {
    // The upper bound is one day, 86,400,000 ms, which also keeps the cast below within range.
    // Fractions are cut off: 1500.7 becomes 1500.
    if (!timeout->is_number() || timeout->get<double>() < 0 || timeout->get<double>() > 24 * 3600 * 1000.0) {
      return Err(std::string("the connect timeout must be a number of milliseconds"));
    }
    request.connect_timeout = std::chrono::milliseconds(static_cast<long long>(timeout->get<double>()));
  }
  return request;
}

Result<std::string, std::string> normalized_url(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return Err(std::string("libcurl could not parse the address"));
  char* scheme = nullptr;
  char* text = nullptr;
  const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                  curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK;
  // Copied before the frees; a pointer is still null when an earlier step failed.
  std::string scheme_text = scheme ? scheme : "";
  std::string result = text ? text : "";
  curl_free(scheme);
  curl_free(text);
  curl_url_cleanup(parsed);
  if (!ok) return Err(std::string("the request's url is not a valid address"));
  if (scheme_text != "https" && scheme_text != "http") return Err(std::string("only http and https addresses can be fetched"));
  return result;
}

void wipe_headers(FetchRequest& request) {
  // Zeroing must come before clear(), which gives up access to the strings' storage.
  for (auto& [name, value] : request.headers) explicit_bzero(value.data(), value.size());
  request.headers.clear();
}

}  // namespace tolvo::shell
