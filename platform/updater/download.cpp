/*
 * Fetches one address with libcurl and streams the body to the caller piece by piece. get() checks
 * the options, sets up the handle and blocks in curl_easy_perform(), during which on_header()
 * notes the announced length and on_body() passes on the data. The callbacks share a Transfer with
 * get(); when on_body() stops a transfer it records the reason there, and get() turns that into
 * the failure it returns. Redirects are not followed, so any status outside 200 to 299 is a
 * failure.
 */
#include "platform/updater/download.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "build_config.hpp"
#include "platform/base/ascii.hpp"
#include "platform/http/curl_setup.hpp"
#include "platform/http/test_routing.hpp"

namespace tolvo::download {
namespace {

// Lives on get()'s stack for one transfer. refused_status and too_large explain why on_body()
// stopped, which libcurl itself would report only as a write error.
struct Transfer {
  CURL* handle = nullptr;
  const Options* options = nullptr;
  const std::function<void(const Piece&)>* on_piece = nullptr;
  std::optional<std::uint64_t> content_length;
  std::uint64_t received = 0;
  std::optional<long> refused_status;
  bool too_large = false;
};

// The back is trimmed of all white space because header lines arrive with their line ending. The
// cast is needed since std::isspace is undefined for negative char values.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // A new status line starts a new reply's headers (after a "100 Continue", say).
  if (line.starts_with("HTTP/")) transfer.content_length.reset();
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && ascii::equals_ignoring_case(line.substr(0, colon), "content-length")) {
    // "Content-Length: 1024\r\n" gives 1024. A value that does not parse leaves the length unknown
    // and does not fail the transfer.
    transfer.content_length = parse_content_length(trim(line.substr(colon + 1)));
  }
  // Any other count would make libcurl abort the transfer.
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  // The status is looked at before the bytes are counted or passed on, so the text of an error
  // page never reaches on_piece.
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    transfer.refused_status = status;
    return CURL_WRITEFUNC_ERROR;
  }
  // The new piece counts before it is delivered. With a limit of 1000 and 900 bytes received, a
  // piece of 200 is dropped whole; a body of exactly 1000 is accepted.
  transfer.received += length;
  if (transfer.received > transfer.options->max_body_bytes) {
    transfer.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  (*transfer.on_piece)(Piece{{reinterpret_cast<const std::uint8_t*>(data), length}, transfer.content_length});
  return length;
}

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// expects. That is why numbers are passed as 1L and not 1.
template <class T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so anything longer is refused,
  // even when padded with zeros.
  if (value.empty() || value.size() > 20) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before it can happen. After 1844674407370955161 a digit of 5 still fits,
    // as (max - 5) / 10 is that same number; for a 6 the quotient is one lower and the value is
    // refused.
    if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

Result<long, Failure> get(std::string_view url, const Options& options,
                          const std::function<void(const Piece&)>& on_piece) {
  if (!http::curl_ready()) return Err{Failure{std::nullopt, "libcurl could not be initialised"}};
  if (options.https_only && !url.starts_with("https://")) {
    return Err{Failure{std::nullopt, "only https addresses are allowed"}};
  }
  // Stays empty outside test builds, where the environment is not consulted.
  std::optional<http::LoopbackRouting> routing;
  if constexpr (build::test_build) {
    auto from_environment = http::loopback_routing_from_environment();
    if (!from_environment) return Err{Failure{std::nullopt, std::move(from_environment).error()}};
    routing = std::move(*from_environment);
  }

  http::EasyHandle handle(curl_easy_init());
  if (!handle) return Err{Failure{std::nullopt, "libcurl could not make a handle"}};
  CURL* h = handle.get();
  http::ListHandle headers;
  if (!options.accept.empty()) {
    // The explicit length of 3 keeps the null character in the set. A line break would start
    // another header, and a null would cut the value short at c_str().
    if (options.accept.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return Err{Failure{std::nullopt, "the Accept header is not a valid header value"}};
    }
    headers.reset(curl_slist_append(nullptr, ("Accept: " + options.accept).c_str()));
  }
  http::ListHandle connect_to;
  if (routing) connect_to.reset(curl_slist_append(nullptr, routing->connect_to.c_str()));

  // libcurl keeps pointers to transfer, error_text and the header lists, so they all have to
  // outlive curl_easy_perform().
  Transfer transfer;
  transfer.handle = h;
  transfer.options = &options;
  transfer.on_piece = &on_piece;
  char error_text[CURL_ERROR_SIZE] = {};
  // A string_view need not end in a null, which libcurl requires.
  const std::string address(url);
  bool ok = set(h, CURLOPT_URL, address.c_str()) && set(h, CURLOPT_NOSIGNAL, 1L) &&
            set(h, CURLOPT_FOLLOWLOCATION, 0L) &&
            set(h, CURLOPT_PROTOCOLS_STR, options.https_only ? "https" : "http,https") &&
            set(h, CURLOPT_ERRORBUFFER, error_text) && set(h, CURLOPT_HTTPHEADER, headers.get()) &&
            set(h, CURLOPT_WRITEFUNCTION, on_body) && set(h, CURLOPT_WRITEDATA, &transfer) &&
            set(h, CURLOPT_HEADERFUNCTION, on_header) && set(h, CURLOPT_HEADERDATA, &transfer);
  if (!options.user_agent.empty()) ok = ok && set(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  if (options.connect_timeout_ms > 0) ok = ok && set(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  if (options.stall_timeout_ms > 0) {
    // A stall is less than one byte a second for this long. libcurl takes whole seconds here, so
    // 2500 ms becomes 2 and 500 ms is raised to 1, because 0 would switch the check off.
    ok = ok && set(h, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
         set(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.stall_timeout_ms / 1000));
  }
  if (options.total_timeout_ms > 0) ok = ok && set(h, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
  if (routing) {
    ok = ok && set(h, CURLOPT_CONNECT_TO, connect_to.get()) && set(h, CURLOPT_CAINFO, routing->ca_file.c_str()) &&
         set(h, CURLOPT_PROXY, "");
  }
  if (!ok) return Err{Failure{std::nullopt, "libcurl refused the request's options"}};

  const auto started = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(h);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // The recorded reasons are tested before the libcurl code, which would otherwise hide them
  // behind a general write error.
  if (transfer.refused_status) return Err{Failure{transfer.refused_status, "the server answered " + std::to_string(status)}};
  if (transfer.too_large) {
    return Err{Failure{std::nullopt, "the download is larger than " + std::to_string(options.max_body_bytes) + " bytes"}};
  }
  if (code != CURLE_OK) {
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return Err{Failure{std::nullopt, "the address's scheme is not allowed"}};
    // libcurl stops a transfer at its limit give or take a millisecond by any clock we can read, so a timeout
    // this close to the total limit is that limit and not the connect or stall one.
    constexpr auto timer_slack = std::chrono::milliseconds(10);
    // With a total limit of 5000 ms, a timeout after 4992 ms counts as the total limit (5002 >=
    // 5000), while one after 3000 ms keeps libcurl's own message.
    if (code == CURLE_OPERATION_TIMEDOUT && options.total_timeout_ms > 0 &&
        elapsed + timer_slack >= std::chrono::milliseconds(options.total_timeout_ms)) {
      return Err{Failure{std::nullopt, "the transfer did not finish within " + std::to_string(options.total_timeout_ms) +
                                           " ms (" + std::to_string(transfer.received) + " bytes received)"}};
    }
    // libcurl does not fill the buffer for every error, so the general text for the code stands
    // in.
    return Err{Failure{std::nullopt, error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code)}};
  }
  // A reply without a body never reaches the body callback.
  if (status < 200 || status > 299) return Err{Failure{status, "the server answered " + std::to_string(status)}};
  return status;
}

}  // namespace tolvo::download
