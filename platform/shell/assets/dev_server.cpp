/*
 * Fetches one page or asset per call with a fresh libcurl easy handle, collecting the reply in a
 * size-limited `Body` that lives on the caller's stack. Transport failures become error texts,
 * while an HTTP error status such as 404 still counts as a reply, so callers must look at
 * `status`.
 */
#include "platform/shell/assets/dev_server.hpp"

#include <curl/curl.h>

#include <memory>

#include "platform/http/curl_setup.hpp"

namespace tolvo::shell {
namespace {

constexpr std::size_t max_reply_bytes = std::size_t{64} << 20;

struct Body {
  std::string bytes;
  bool too_large = false;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t length = size * count;
  // Tested before appending, so the buffer stays within the limit; a reply of exactly 64 MiB still
  // passes.
  if (body->bytes.size() + length > max_reply_bytes) {
    body->too_large = true;
    // Returning fewer bytes than were offered makes libcurl abort the transfer.
    return 0;
  }
  body->bytes.append(data, length);
  return length;
}

}  // namespace

std::string DevServer::url_for(std::string_view path) const {
  std::string url = "http://localhost:" + std::to_string(port_);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

Result<DevServerReply, std::string> DevServer::fetch(std::string_view path) const {
  if (!http::curl_ready()) return Err(std::string("libcurl could not be initialised"));
  http::EasyHandle handle(curl_easy_init());
  if (!handle) return Err(std::string("could not set up a request to the development server"));
  const std::string url = url_for(path);
  Body body;
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 60000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  // Comes before the `code` check because the deliberate abort also sets an error code, whose
  // general text would hide the real cause.
  if (body.too_large) return Err("the development server's reply for " + url + " is over 64 MiB");
  if (code != CURLE_OK) {
    return Err("the development server did not answer for " + url + ": " + curl_easy_strerror(code));
  }
  DevServerReply reply;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // libcurl owns this string and frees it with the handle, so it is copied into the reply; it
  // stays null when the server sent no Content-Type.
  const char* type = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
  reply.content_type = type ? type : "application/octet-stream";
  reply.bytes = std::move(body.bytes);
  return reply;
}

}  // namespace tolvo::shell
