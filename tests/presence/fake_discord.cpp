/*
 * Plays the Discord end of the socket on one background thread, which accepts a connection, reads
 * frame after frame, records each and passes all but closing frames to a handler. The mutex guards
 * what the tests and that thread share: the recorded frames, the connection count and the two
 * handlers. Blocking waits are cut into short polls that check an atomic stop flag, so stop() can
 * join the thread even while a client is silent. A frame is recorded before it is answered, so a
 * client that has its reply can rely on finding the frame in the record.
 */
#include "tests/presence/fake_discord.hpp"

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tolvo::testing {
namespace {

// Limits how long an idle wait goes on before the stop flag is looked at again.
constexpr int poll_ms = 10;

// Takes unsigned bytes, since a negative char would spread its sign over the higher bits. For
// example, 02 01 00 00 gives 2 + (1 << 8) = 258.
std::uint32_t get_u32_le(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void put_u32_le(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

}  // namespace

std::string frame_header(std::uint32_t opcode, std::uint32_t length) {
  std::string bytes;
  put_u32_le(bytes, opcode);
  put_u32_le(bytes, length);
  return bytes;
}

std::string frame_bytes(std::uint32_t opcode, std::string_view payload) {
  return frame_header(opcode, static_cast<std::uint32_t>(payload.size())) + std::string(payload);
}

ShortTempDir::ShortTempDir() {
  // A writable array, because mkdtemp replaces the X's in place. The short prefix leaves room for
  // the socket name within the address limit.
  char pattern[] = "/tmp/tdipc-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ShortTempDir::~ShortTempDir() {
  // With an error code the removal doesn't throw on a file system error, which inside a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

discord_ipc::EnvLookup ShortTempDir::env() const {
  // The lookup holds its own copy of the path and doesn't refer back to this object.
  std::string dir = path_.string();
  return [dir](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_RUNTIME_DIR") return dir;
    return std::nullopt;
  };
}

json::Value RecordedFrame::json() const { return json::Value::parse(payload); }

std::string RecordedFrame::nonce() const {
  auto value = json::Value::parse(payload, nullptr, false);
  // Payloads that don't parse, aren't objects or have a nonce that isn't a string all give "", so
  // handlers can call this on any frame.
  if (!value.is_object() || !value.contains("nonce") || !value["nonce"].is_string()) return "";
  return value["nonce"].get<std::string>();
}

void FakePeer::send_frame(std::uint32_t opcode, std::string_view payload) {
  send_raw(frame_bytes(opcode, payload));
}

// Repeats until everything is out, because one send may take only part of the bytes. When the
// client has gone it returns quietly, as some tests let the client give up first.
void FakePeer::send_raw(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void FakePeer::trickle(std::string_view bytes, std::chrono::milliseconds gap) {
  for (char byte : bytes) {
    // Checked before each byte, so a long trickle doesn't hold up stop() until its end.
    if (stopping_) return;
    if (::send(fd_, &byte, 1, MSG_NOSIGNAL) != 1) return;
    std::this_thread::sleep_for(gap);
  }
}

FakeDiscord::FakeDiscord(const std::filesystem::path& dir, int index)
    : path_(dir / ("discord-ipc-" + std::to_string(index))) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = path_.string();
  // The comparison is >= because the address must also hold the terminating NUL that the copy
  // below includes.
  if (listener_ < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("fake discord socket");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0) {
    throw std::runtime_error("fake discord bind: " + std::string(std::strerror(errno)));
  }
  // Started last, when the socket is already listening: a client may connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { serve(); });
}

FakeDiscord::~FakeDiscord() { stop(); }

// The thread is joined before the listener is closed, so it doesn't poll a descriptor that is
// gone. A second call finds nothing left to do, which lets the destructor follow an explicit
// stop().
void FakeDiscord::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) {
    ::close(listener_);
    listener_ = -1;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

void FakeDiscord::on_handshake(Handler handler) {
  std::lock_guard lock(mutex_);
  handshake_handler_ = std::move(handler);
}

void FakeDiscord::on_frame(Handler handler) {
  // The serving thread copies the handler under the same lock. A change applies from the next
  // frame it picks up, not to one already being answered.
  std::lock_guard lock(mutex_);
  frame_handler_ = std::move(handler);
}

std::vector<RecordedFrame> FakeDiscord::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::vector<RecordedFrame> FakeDiscord::requests() const {
  std::vector<RecordedFrame> out;
  for (auto& frame : frames()) {
    if (frame.opcode == 1) out.push_back(frame);
  }
  return out;
}

int FakeDiscord::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool FakeDiscord::wait_for_frames(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before waiting, so frames that arrived earlier count and the call
  // returns at once.
  return arrived_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

void FakeDiscord::answer_ready(FakePeer& peer, const RecordedFrame&) {
  peer.send_json(json::Value::parse(R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY","nonce":null})"));
}

void FakeDiscord::answer_ok(FakePeer& peer, const RecordedFrame& frame) { peer.send_json(reply_for(frame)); }

json::Value FakeDiscord::reply_for(const RecordedFrame& frame) {
  json::Value reply = json::Value::object();
  reply["cmd"] = "SET_ACTIVITY";
  reply["data"] = json::Value::object();
  reply["evt"] = nullptr;
  reply["nonce"] = frame.nonce();
  return reply;
}

// Serves one connection at a time. A second client waits in the listen queue and isn't counted
// until the first connection has ended.
void FakeDiscord::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, poll_ms) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int connection;
    {
      std::lock_guard lock(mutex_);
      connection = ++connections_;
    }
    serve_connection(fd, connection);
    ::close(fd);
  }
}

void FakeDiscord::serve_connection(int fd, int connection) {
  FakePeer peer(fd, stopping_);
  while (!stopping_ && !peer.hung_up()) {
    unsigned char header[8];
    if (!read_exact(fd, reinterpret_cast<char*>(header), sizeof header)) return;
    std::string payload(get_u32_le(header + 4), '\0');
    if (!read_exact(fd, payload.data(), payload.size())) return;
    RecordedFrame frame{get_u32_le(header), std::move(payload), connection};
    // Must come before the handler runs: tests read the record right after the client has its
    // reply, without waiting.
    record(frame);
    // A closing frame is recorded but gets no answer, so tests wait for it by frame count.
    if (frame.opcode == 2) return;  // Close
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      // Copied under the lock but called after it is released, so a handler may itself use methods
      // that take the mutex, and a slow one doesn't block the tests.
      handler = frame.opcode == 0 ? handshake_handler_ : frame_handler_;
    }
    handler(peer, frame);
  }
}

// Gathers exactly the requested bytes from however many pieces arrive. False means that the server
// is stopping, the client has closed or the read failed; a count of 0 succeeds at once, as for an
// empty payload.
bool FakeDiscord::read_exact(int fd, char* buffer, std::size_t count) const {
  std::size_t got = 0;
  while (got < count) {
    if (stopping_) return false;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, poll_ms) <= 0) continue;
    ssize_t n = ::recv(fd, buffer + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void FakeDiscord::record(RecordedFrame frame) {
  {
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
  }
  // Notified after the lock is released, so a woken waiter can take the mutex straight away.
  arrived_.notify_all();
}

bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The predicate is tested before the clock, so it runs at least once even with a timeout of
  // zero.
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tolvo::testing
