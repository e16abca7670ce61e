/*
 * Carries JSON over a stream socket in frames: an 8-byte header with opcode and body length, then
 * the body. Writing serialises with sorted keys and sends until every byte is out; reading takes
 * the header, checks the length, then takes and parses the body. A request does both and finds its
 * answer by nonce. Reads share one absolute deadline passed down through the calls. After a failed
 * read or write the stream may stand in the middle of a frame, so its frame boundaries are lost.
 */
#include "src/discord_ipc/frames.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/json/parse.hpp"
#include "platform/json/writer.hpp"

namespace tolvo::discord_ipc {
namespace {

void write_sorted(json::Writer& writer, const json::Value& value) {
  if (value.is_object()) {
    // Holds views and pointers instead of copies, so the value must stay unchanged until its
    // members are written.
    std::vector<std::pair<std::string_view, const json::Value*>> members;
    for (const auto& [key, member] : value.items()) members.emplace_back(key, &member);
    // Makes the text independent of insertion order: v then client_id is written as client_id then
    // v.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    writer.begin_object();
    for (const auto& [key, member] : members) {
      writer.key(key);
      write_sorted(writer, *member);
    }
    writer.end_object();
  } else if (value.is_array()) {
    writer.begin_array();
    // Items keep their order, since it carries meaning in an array, but objects inside them are
    // still sorted.
    for (const auto& item : value) write_sorted(writer, item);
    writer.end_array();
  } else {
    writer.value(value);
  }
}

void put_u32_le(std::string& out, std::uint32_t value) {
  // Lowest byte first, whatever the host's byte order: 258 is written as 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

std::uint32_t get_u32_le(const unsigned char* bytes) {
  // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Zero once the deadline has passed.
std::chrono::microseconds time_left(Instant deadline) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::microseconds::zero());
}

IpcResult<void> set_receive_timeout(const IpcSocket& socket, std::chrono::microseconds left) {
  // Zero would mean "wait forever" to the system.
  left = std::max(left, std::chrono::microseconds(1));
  timeval timeout{};
  // 1,500,000 µs becomes 1 s and 500,000 µs, as the microsecond part must stay below one million.
  timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000);
  timeout.tv_usec = static_cast<suseconds_t>(left.count() % 1'000'000);
  if (setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
    return Err{std::string(std::strerror(errno))};
  }
  return Ok{};
}

// False for a reply without a nonce or with one that is not a string, so such a frame is never
// taken for an answer.
bool carries_nonce(const json::Value& reply, const std::string& nonce) {
  if (!reply.is_object()) return false;
  auto it = reply.find("nonce");
  return it != reply.end() && it->is_string() && it->get_ref<const std::string&>() == nonce;
}

}  // namespace

std::string compact_sorted_json(const json::Value& value) {
  json::Writer writer(json::Style::compact);
  write_sorted(writer, value);
  return writer.take();
}

std::string encode_frame(IpcOpcode opcode, std::string_view payload) {
  std::string buffer;
  buffer.reserve(8 + payload.size());
  put_u32_le(buffer, static_cast<std::uint32_t>(opcode));
  // The length counts the body alone: payload "{}" gives a length of 2 in a buffer of 10 bytes.
  put_u32_le(buffer, static_cast<std::uint32_t>(payload.size()));
  buffer.append(payload);
  return buffer;
}

IpcResult<void> write_frame(const IpcSocket& socket, IpcOpcode opcode, const json::Value& payload) {
  const std::string buffer = encode_frame(opcode, compact_sorted_json(payload));
  std::size_t sent = 0;
  while (sent < buffer.size()) {
    // send() may accept less than it is offered, so each pass continues from what was actually
    // sent.
    std::size_t chunk = std::min<std::size_t>(buffer.size() - sent, INT_MAX);
    // MSG_NOSIGNAL: a peer that has gone away makes this call fail instead of raising SIGPIPE.
    ssize_t n = ::send(socket.fd(), buffer.data() + sent, chunk, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A send that times out ends here as well and gets the same text as a closed connection.
    if (n <= 0) return Err{std::string(closed_text)};
    sent += static_cast<std::size_t>(n);
  }
  return Ok{};
}

IpcResult<void> read_exact_until(const IpcSocket& socket, char* buffer, std::size_t count, Instant deadline) {
  // Tested ahead of the loop so that a passed deadline fails even when count is 0, as for an empty
  // body.
  if (time_left(deadline).count() == 0) return Err{std::string(no_answer_text)};
  std::size_t got = 0;
  while (got < count) {
    // Recomputed before every receive, so a peer that trickles bytes cannot stretch the wait past the
    // deadline.
    auto left = time_left(deadline);
    if (left.count() == 0) return Err{std::string(no_answer_text)};
    if (auto set = set_receive_timeout(socket, left); !set) return set;
    ssize_t n = ::recv(socket.fd(), buffer + got, count - got, 0);
    // An interrupted receive goes back to the top, where the remaining time is worked out again.
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed the connection; that, a timeout and any other error share one
    // text.
    if (n <= 0) return Err{std::string(no_answer_text)};
    got += static_cast<std::size_t>(n);
  }
  return Ok{};
}

IpcResult<IpcFrame> read_frame(const IpcSocket& socket, Instant deadline) {
  unsigned char header[8];
  if (auto read = read_exact_until(socket, reinterpret_cast<char*>(header), sizeof header, deadline); !read) {
    return Err{std::move(read).error()};
  }
  const std::uint32_t opcode = get_u32_le(header);
  const std::uint32_t length = get_u32_le(header + 4);
  // The peer chooses this number, so it is checked before a buffer of that size is allocated.
  if (length > IPC_MAX_BODY_BYTES) return Err{std::string(unexpected_reply_text)};
  std::string body(length, '\0');
  // Uses the header's deadline, so a slow header leaves less time for the body.
  if (auto read = read_exact_until(socket, body.data(), body.size(), deadline); !read) {
    return Err{std::move(read).error()};
  }
  auto parsed = json::parse_strict(body);
  if (!parsed) return Err{std::string(unexpected_reply_text)};
  return IpcFrame{opcode, std::move(*parsed)};
}

IpcResult<json::Value> send_request(const IpcSocket& socket, json::Value payload, const std::string& nonce,
                                    std::chrono::milliseconds reply_timeout) {
  // Replaces a nonce already in the payload; the payload is this function's own copy or was moved
  // in, and must be an object.
  payload["nonce"] = nonce;
  if (auto written = write_frame(socket, IpcOpcode::Frame, payload); !written) {
    return Err{std::move(written).error()};
  }
  // Set once, after the write, for all frames that follow: a stream of unrelated frames cannot
  // prolong the wait.
  const Instant deadline = std::chrono::steady_clock::now() + reply_timeout;
  for (;;) {
    auto frame = read_frame(socket, deadline);
    if (!frame) return Err{std::move(frame).error()};
    // Frames that belong to something else are read and discarded, so one socket should serve one
    // request at a time.
    if (carries_nonce(frame->payload, nonce)) return std::move(frame->payload);
  }
}

// Best effort: a failed write is ignored, because the connection is being given up anyway.
void send_close_frame(const IpcSocket& socket) {
  (void)write_frame(socket, IpcOpcode::Close, json::Value::object());
}

}  // namespace tolvo::discord_ipc
