// Fetches one address over libcurl, handing the body to the caller piece by piece as it arrives. Redirects
// are not followed. Test builds send requests to the loopback routing like the HTTP client does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace tolvo::download {

struct Options {
  bool https_only = true;
  std::string user_agent;
  std::string accept;  // sent as the Accept header when not empty
  // A longer body fails the transfer.
  std::uint64_t max_body_bytes = std::uint64_t{512} << 20;
  // Zero leaves a limit off. The stall limit ends a transfer that received nothing for that long; the total
  // limit ends one that has not finished in that time, however it trickles.
  long connect_timeout_ms = 30'000;
  long stall_timeout_ms = 60'000;
  long total_timeout_ms = 0;
};

struct Piece {
  std::span<const std::uint8_t> bytes;
  // The reply's Content-Length when it is a plain decimal number.
  std::optional<std::uint64_t> total;
};

struct Failure {
  // The reply's status when the server answered outside 200 to 299; nothing was handed on then.
  std::optional<long> status;
  std::string message;
};

// Blocks until the body has been received or the transfer failed. `on_piece` sees only bodies of 2xx replies.
Result<long, Failure> get(std::string_view url, const Options& options, const std::function<void(const Piece&)>& on_piece);

// "123" gives 123; anything but plain decimal digits that fit 64 bits gives none.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace tolvo::download
