// A blocking HTTP client over libcurl. Every request gets its own handle, so one Client serves any number
// of threads at once. Redirects are never followed: a reply is returned as the server sent it, so headers
// such as a session token never travel on to another address.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/http/test_routing.hpp"

namespace tolvo::http {

struct ClientOptions {
  // Sent as the User-Agent header; empty sends none.
  std::string user_agent;
  // Zero leaves a limit off.
  std::chrono::milliseconds connect_timeout{0};
  // Bounds a request from start to the end of its body.
  std::chrono::milliseconds total_timeout{0};
  // Bounds the wait from the start of a request until its response headers have arrived.
  std::chrono::milliseconds response_timeout{0};
  // Bounds the reading of the body once the headers have arrived.
  std::chrono::milliseconds body_timeout{0};
  // Refuses every URL whose scheme is not https.
  bool https_only = false;
  // A longer body fails the request.
  std::size_t max_body_bytes = std::size_t{2} << 20;
};

enum class Method { Get, Post, Put, Delete };

// A header as the caller holds it. The views must stay valid until send() returns; the client keeps no
// copy of its own once it returns and zeros the ones it made, since values may be secrets.
struct Header {
  std::string_view name;
  std::string_view value;
};

struct Request {
  Method method = Method::Get;
  // Scheme, host and path; the query is appended from `query`.
  std::string url;
  // Form-encoded and appended in this order.
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<Header> headers;
  // Sent with Post and Put.
  std::string body;
};

struct Response {
  long status = 0;
  std::string body;
};

enum class FailureKind {
  Refused,       // the request was not valid; nothing was sent
  Transport,     // connecting, sending or reading failed
  Timeout,       // a time limit ran out
  BodyTooLarge,  // the body was longer than the client accepts
};

struct Failure {
  FailureKind kind;
  // Never contains a header value.
  std::string message;
};

class Client {
 public:
  // Fails when libcurl cannot be set up or the options are unusable.
  static Result<Client, std::string> build(ClientOptions options);

  // Blocks until the response and its whole body have arrived, or the request has failed.
  Result<Response, Failure> send(const Request& request) const;

  const ClientOptions& options() const { return options_; }

 private:
  Client(ClientOptions options, std::optional<LoopbackRouting> routing)
      : options_(std::move(options)), routing_(std::move(routing)) {}

  ClientOptions options_;
  // Test builds only: where every host is sent instead, and the CA that is trusted there.
  std::optional<LoopbackRouting> routing_;
};

// A header value or name that would split or end a header line (CR, LF or NUL, or a name that is not an
// HTTP token) is refused; true when the header may be sent.
bool is_sendable_header(const Header& header);

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, space becomes "+", the rest %XX.
std::string form_encode(std::string_view text);

}  // namespace tolvo::http
