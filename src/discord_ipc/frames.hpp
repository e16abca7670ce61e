// The Discord client's framed protocol: an 8-byte header (opcode, payload length, both little-endian)
// followed by one JSON value. Every receive is bounded by an absolute deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/value.hpp"
#include "src/discord_ipc/ipc_error.hpp"
#include "src/discord_ipc/ipc_socket.hpp"

namespace tolvo::discord_ipc {

using Instant = std::chrono::steady_clock::time_point;

enum class IpcOpcode : std::uint32_t { Handshake = 0, Frame = 1, Close = 2 };

inline constexpr std::size_t IPC_MAX_BODY_BYTES = 1'048'576;

struct IpcFrame {
  std::uint32_t opcode;  // as received; nothing depends on it
  json::Value payload;
};

// Compact JSON with every object's keys in ascending byte order, however the value was built.
std::string compact_sorted_json(const json::Value& value);

// The header and payload in one buffer, so a frame normally leaves in a single send.
std::string encode_frame(IpcOpcode opcode, std::string_view payload);

IpcResult<void> write_frame(const IpcSocket& socket, IpcOpcode opcode, const json::Value& payload);
IpcResult<void> read_exact_until(const IpcSocket& socket, char* buffer, std::size_t count, Instant deadline);
IpcResult<IpcFrame> read_frame(const IpcSocket& socket, Instant deadline);

// Writes `payload` with its "nonce" set and waits up to `reply_timeout` after the write for the frame that
// carries the same nonce; frames with another nonce or none are skipped.
IpcResult<json::Value> send_request(const IpcSocket& socket, json::Value payload, const std::string& nonce,
                                    std::chrono::milliseconds reply_timeout);

// A polite goodbye; the caller closes the socket afterwards.
void send_close_frame(const IpcSocket& socket);

}  // namespace tolvo::discord_ipc
