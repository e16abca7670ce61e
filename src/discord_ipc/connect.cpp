/*
 * Walks the numbered socket paths until one connects, then greets the peer and returns the open
 * socket. A slot that cannot be used is passed over silently, while a failed greeting ends the
 * search with its error. The reply timeout applies to each connection attempt and again to the
 * wait for the greeting, so the total can exceed it.
 */
#include "src/discord_ipc/connect.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "build_config.hpp"
#include "src/discord_ipc/peer_text.hpp"
#include "src/discord_ipc/socket_path.hpp"

namespace tolvo::discord_ipc {
namespace {

// Longer paths do not fit every system's socket address.
constexpr std::size_t max_socket_path_bytes = 103;

std::optional<sockaddr_un> socket_address(const std::string& path) {
  // A zero byte inside the path would end it early in the address and name a different socket.
  if (path.size() > max_socket_path_bytes || path.find('\0') != std::string::npos) return std::nullopt;
  static_assert(sizeof(sockaddr_un::sun_path) > max_socket_path_bytes);
  // Zeroed first, so the copied path is followed by a terminator.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// The socket lives in a folder other users may write to (/tmp); only a process of our own user may hear
// the application id and our activity.
bool peer_is_our_user(const IpcSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, not the peer; if they cannot be read, the peer counts
  // as foreign.
  if (getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  return peer.uid == geteuid();
}

std::optional<IpcSocket> connect_path(const std::string& path, std::chrono::milliseconds timeout) {
  auto address = socket_address(path);
  if (!address) return std::nullopt;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  IpcSocket socket(fd);
  // A listener that never accepts (its queue full) would otherwise hold connect() forever.
  timeval limit{};
  // 2500 ms becomes 2 s and 500000 µs. The timeout must be at least 1 ms, because zero means no
  // limit. The setting stays on the socket and bounds later sends too.
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return std::nullopt;
  // Checked before the socket is returned, so nothing has been sent to a foreign process.
  if (!peer_is_our_user(socket)) return std::nullopt;
  return socket;
}

IpcResult<void> handshake(const IpcSocket& socket, const IpcOptions& options) {
  if (auto written = write_frame(socket, IpcOpcode::Handshake, handshake_payload()); !written) return written;
  // The clock for the reply starts only after the greeting is written.
  auto reply = read_frame(socket, std::chrono::steady_clock::now() + options.reply_timeout);
  if (!reply) return Err{std::move(reply).error()};
  if (reply_event_is(reply->payload, "READY")) return Ok{};
  // Any other reply is a refusal, reported in the peer's own words when it gives some.
  return Err{peer_message(reply->payload).value_or(std::string(refused_connection_text))};
}

}  // namespace

json::Value handshake_payload() {
  json::Value payload = json::Value::object();
  payload["client_id"] = std::string(build::discord_application_id);
  payload["v"] = 1;
  return payload;
}

IpcResult<IpcSocket> connect_discord(const IpcOptions& options) {
  const std::string dir = discord_socket_dir(options.env);
  for (std::size_t index = 0; index < IPC_SOCKET_SLOTS; ++index) {
    auto socket = connect_path(discord_socket_path(dir, index),
                               std::chrono::duration_cast<std::chrono::milliseconds>(options.reply_timeout));
    // Covers a missing socket, a refused or timed-out connection and a foreign owner alike.
    if (!socket) continue;
    if (auto greeted = handshake(*socket, options); !greeted) {
      // The result is ignored, as the handshake error is what the caller gets.
      send_close_frame(*socket);
      return Err{std::move(greeted).error()};
    }
    return std::move(*socket);
  }
  return Err{std::string(not_open_text)};
}

}  // namespace tolvo::discord_ipc
