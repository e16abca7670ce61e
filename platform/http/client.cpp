/*
 * Sends a request through libcurl and sorts the outcome into a Response or one kind of Failure.
 * Client::build makes sure libcurl is set up and settles the routing; send then checks the
 * request, configures a fresh handle and blocks in curl_easy_perform. While that runs, the
 * callbacks share one Transfer on send's stack: they collect the body, note when the headers are
 * complete and stop the transfer at a limit, leaving a flag that send reads afterwards to choose
 * the Failure. An error status such as 404 is still a Response, not a Failure.
 */
#include "platform/http/client.hpp"

#include <curl/curl.h>
#include <string.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "build_config.hpp"
#include "platform/base/ascii.hpp"
#include "platform/http/curl_setup.hpp"

namespace tolvo::http {
namespace {

using Clock = std::chrono::steady_clock;

// Header lines may carry secrets: every copy is zeroed before it is freed, libcurl's own ones included.
class HeaderList {
 public:
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() {
    for (curl_slist* node = list_; node != nullptr; node = node->next) explicit_bzero(node->data, strlen(node->data));
    curl_slist_free_all(list_);
  }

  bool append(std::string line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    explicit_bzero(line.data(), line.capacity());
    // On failure curl_slist_append leaves the old list as it was, so list_ still owns it and the
    // destructor frees it.
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// What the callbacks of one transfer share.
struct Transfer {
  CURL* handle = nullptr;
  std::size_t max_body_bytes = 0;
  std::string body;
  bool body_too_large = false;

  Clock::time_point started;
  std::optional<Clock::time_point> headers_arrived;
  std::chrono::milliseconds response_timeout{0};
  std::chrono::milliseconds body_timeout{0};
  bool timed_out = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Tested before appending, so the stored body never passes the limit: with a limit of 10 and 8
  // bytes held, 2 more fit and 3 do not. Returning 0 instead of `bytes` makes libcurl end the
  // transfer.
  if (transfer->body.size() + bytes > transfer->max_body_bytes) {
    transfer->body_too_large = true;
    return 0;
  }
  transfer->body.append(data, bytes);
  return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // libcurl passes one header line per call; the blank line ends a header block, and the status is
  // known by then.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    // An interim 1xx reply is not the response yet.
    if (status >= 200) transfer->headers_arrived = Clock::now();
  }
  return size * count;
}

// libcurl calls this often while data moves and about once a second while it waits.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  const auto now = Clock::now();
  if (!transfer->headers_arrived) {
    if (transfer->response_timeout.count() > 0 && now - transfer->started >= transfer->response_timeout) {
      transfer->timed_out = true;
    }
  } else if (transfer->body_timeout.count() > 0 && now - *transfer->headers_arrived >= transfer->body_timeout) {
    transfer->timed_out = true;
  }
  // A non-zero result makes libcurl abort with a callback error, which send turns into a timeout
  // through the flag.
  return transfer->timed_out ? 1 : 0;
}

bool is_token_char(unsigned char c) {
  if (std::isalnum(c)) return true;
  // The view excludes the literal's closing NUL, so a NUL byte is not taken for a token character.
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string url_with_query(const Request& request) {
  std::string url = request.url;
  // "/a?x=1" with the pair y, 2 becomes "/a?x=1&y=2"; without a "?" the first pair starts with
  // one.
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : request.query) {
    url += separator;
    url += form_encode(name);
    url += '=';
    url += form_encode(value);
    separator = '&';
  }
  return url;
}

Failure refused(std::string message) { return Failure{FailureKind::Refused, std::move(message)}; }

std::optional<Failure> check_request(const Request& request, const ClientOptions& options) {
  if (options.https_only && !ascii::starts_with_ignoring_case(request.url, "https://")) {
    return refused("only https addresses are allowed");
  }
  for (const auto& header : request.headers) {
    // The name is safe to name in a message; the value may be a secret and is never repeated.
    if (!is_sendable_header(header)) return refused("the header " + std::string(header.name) + " is not valid");
  }
  return std::nullopt;
}

// curl_easy_setopt is variadic and cannot convert its argument, so T must be exactly the type the
// option reads: long options need 1L, not 1, and sizes marked LARGE need curl_off_t.
template <class T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

bool is_sendable_header(const Header& header) {
  if (header.name.empty()) return false;
  for (char c : header.name) {
    if (!is_token_char(static_cast<unsigned char>(c))) return false;
  }
  // The explicit length 3 is what keeps the NUL in the search set.
  return header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string form_encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

Result<Client, std::string> Client::build(ClientOptions options) {
  if (!curl_ready()) return Err{std::string("libcurl could not be initialised")};
  if (options.user_agent.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return Err{std::string("the user agent is not a valid header value")};
  }
  std::optional<LoopbackRouting> routing;
  if constexpr (build::test_build) {
    auto from_environment = loopback_routing_from_environment();
    if (!from_environment) return Err{std::move(from_environment).error()};
    routing = std::move(*from_environment);
  }
  return Client(std::move(options), std::move(routing));
}

Result<Response, Failure> Client::send(const Request& request) const {
  if (auto problem = check_request(request, options_)) return Err{std::move(*problem)};

  EasyHandle handle(curl_easy_init());
  if (!handle) return Err{Failure{FailureKind::Transport, "libcurl could not make a handle"}};
  CURL* h = handle.get();

  // libcurl keeps a pointer to this list and to connect_to, not a copy, so both must live until
  // the transfer ends.
  HeaderList headers;
  // Each header and option below is guarded by `ok`; after the first failure no more are set and
  // nothing is sent.
  bool ok = true;
  for (const auto& header : request.headers) {
    std::string line;
    // Reserving the full length keeps the appends from reallocating and leaving a piece of the
    // value in freed memory.
    line.reserve(header.name.size() + header.value.size() + 2);
    line.append(header.name).append(": ").append(header.value);
    ok = ok && headers.append(std::move(line));
  }
  // libcurl would otherwise hold larger bodies back for a "100 Continue".
  const bool has_body = request.method == Method::Post || request.method == Method::Put;
  // A name with nothing after the colon tells libcurl to leave that header out.
  if (has_body) ok = ok && headers.append("Expect:");

  HeaderList connect_to;
  if (routing_) ok = ok && connect_to.append(routing_->connect_to);

  Transfer transfer;
  transfer.handle = h;
  transfer.max_body_bytes = options_.max_body_bytes;
  transfer.response_timeout = options_.response_timeout;
  transfer.body_timeout = options_.body_timeout;

  char error_text[CURL_ERROR_SIZE] = {};
  const std::string url = url_with_query(request);
  // NOSIGNAL keeps libcurl's timeouts from using signals, which is needed with several threads.
  // NOPROGRESS must be 0, or on_progress is never called and the phase limits do nothing.
  ok = ok && set(h, CURLOPT_URL, url.c_str()) && set(h, CURLOPT_NOSIGNAL, 1L) &&
       set(h, CURLOPT_FOLLOWLOCATION, 0L) &&
       set(h, CURLOPT_PROTOCOLS_STR, options_.https_only ? "https" : "http,https") &&
       set(h, CURLOPT_ERRORBUFFER, error_text) && set(h, CURLOPT_HTTPHEADER, headers.get()) &&
       set(h, CURLOPT_WRITEFUNCTION, on_body) && set(h, CURLOPT_WRITEDATA, &transfer) &&
       set(h, CURLOPT_HEADERFUNCTION, on_header) && set(h, CURLOPT_HEADERDATA, &transfer) &&
       set(h, CURLOPT_NOPROGRESS, 0L) && set(h, CURLOPT_XFERINFOFUNCTION, on_progress) &&
       set(h, CURLOPT_XFERINFODATA, &transfer);
  if (!options_.user_agent.empty()) ok = ok && set(h, CURLOPT_USERAGENT, options_.user_agent.c_str());
  if (options_.connect_timeout.count() > 0) {
    ok = ok && set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  }
  // The phase limits are checked by the progress callback; the sum is a hard cap besides.
  auto cap = options_.total_timeout;
  // Phase limits of 10 s and 30 s give a cap of 40 s; with only one of them set there is no cap.
  if (cap.count() == 0 && options_.response_timeout.count() > 0 && options_.body_timeout.count() > 0) {
    cap = options_.response_timeout + options_.body_timeout;
  }
  if (cap.count() > 0) ok = ok && set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(cap.count()));
  if (has_body) {
    // POSTFIELDS does not copy, so request.body must stay unchanged until the transfer ends; the
    // explicit size lets it contain NUL bytes.
    ok = ok && set(h, CURLOPT_POST, 1L) && set(h, CURLOPT_POSTFIELDS, request.body.data()) &&
         set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  // PUT travels as a POST with only the method word replaced.
  if (request.method == Method::Put) ok = ok && set(h, CURLOPT_CUSTOMREQUEST, "PUT");
  if (request.method == Method::Delete) ok = ok && set(h, CURLOPT_CUSTOMREQUEST, "DELETE");
  if (routing_) {
    // The empty proxy overrides proxy settings from the environment, which could otherwise take
    // requests away from loopback.
    ok = ok && set(h, CURLOPT_CONNECT_TO, connect_to.get()) && set(h, CURLOPT_CAINFO, routing_->ca_file.c_str()) &&
         set(h, CURLOPT_PROXY, "");
  }
  if (!ok) return Err{Failure{FailureKind::Transport, "libcurl refused the request's options"}};

  transfer.started = Clock::now();
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    // The flags come first because the code alone says only that a callback stopped the transfer.
    if (transfer.body_too_large) {
      return Err{Failure{FailureKind::BodyTooLarge, "the reply body is larger than " +
                                                        std::to_string(options_.max_body_bytes) + " bytes"}};
    }
    if (transfer.timed_out || code == CURLE_OPERATION_TIMEDOUT) {
      return Err{Failure{FailureKind::Timeout, transfer.headers_arrived ? "reading the reply body timed out"
                                                                        : "no reply arrived in time"}};
    }
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return Err{refused("the address's scheme is not allowed")};
    std::string message = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
    return Err{Failure{FailureKind::Transport, std::move(message)}};
  }
  Response response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(transfer.body);
  return response;
}

}  // namespace tolvo::http
