// A stand-in for the Discord client's local socket: listens on discord-ipc-<index> in a short temporary
// folder, records every frame it receives, and answers each one through a handler a test can replace
// (by default READY to the handshake and an empty reply with the request's nonce to every other frame).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/json/value.hpp"
#include "src/discord_ipc/ipc_options.hpp"

namespace tolvo::testing {

// A folder short enough for a socket address, removed with everything in it.
class ShortTempDir {
 public:
  ShortTempDir();
  ~ShortTempDir();
  ShortTempDir(const ShortTempDir&) = delete;
  ShortTempDir& operator=(const ShortTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // An environment holding only XDG_RUNTIME_DIR = this folder.
  discord_ipc::EnvLookup env() const;

 private:
  std::filesystem::path path_;
};

// A frame as bytes, built apart from the client's own encoder: the 8-byte header (opcode, length, both
// little-endian), then the payload.
std::string frame_header(std::uint32_t opcode, std::uint32_t length);
std::string frame_bytes(std::uint32_t opcode, std::string_view payload);

struct RecordedFrame {
  std::uint32_t opcode;
  std::string payload;  // the bytes as they arrived
  int connection;       // 1 for the first accepted connection, and so on

  json::Value json() const;
  std::string nonce() const;  // "" when there is none
};

// The accepted connection a handler answers on.
class FakePeer {
 public:
  FakePeer(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  void send_frame(std::uint32_t opcode, std::string_view payload);
  void send_json(const json::Value& payload) { send_frame(1, payload.dump()); }
  void send_raw(std::string_view bytes);
  // One byte at a time, `gap` apart; gives up when the server stops or the client has gone.
  void trickle(std::string_view bytes, std::chrono::milliseconds gap);
  // Ends this connection once the handler returns.
  void hang_up() { hung_up_ = true; }
  bool hung_up() const { return hung_up_; }

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
  bool hung_up_ = false;
};

class FakeDiscord {
 public:
  using Handler = std::function<void(FakePeer&, const RecordedFrame&)>;

  FakeDiscord(const std::filesystem::path& dir, int index = 0);
  ~FakeDiscord();
  FakeDiscord(const FakeDiscord&) = delete;
  FakeDiscord& operator=(const FakeDiscord&) = delete;

  void on_handshake(Handler handler);
  void on_frame(Handler handler);

  std::vector<RecordedFrame> frames() const;
  // The SET_ACTIVITY requests only (opcode 1).
  std::vector<RecordedFrame> requests() const;
  int connections() const;
  // True once at least `count` frames have arrived; false after `timeout`.
  bool wait_for_frames(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Stops listening and drops the open connection; the socket file goes away.
  void stop();

  static void answer_ready(FakePeer& peer, const RecordedFrame& frame);
  static void answer_ok(FakePeer& peer, const RecordedFrame& frame);
  static json::Value reply_for(const RecordedFrame& frame);  // {"cmd", "data": {}, "evt": null, "nonce"}

 private:
  void serve();
  void serve_connection(int fd, int connection);
  bool read_exact(int fd, char* buffer, std::size_t count) const;
  void record(RecordedFrame frame);

  std::filesystem::path path_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<RecordedFrame> frames_;
  int connections_ = 0;
  Handler handshake_handler_ = answer_ready;
  Handler frame_handler_ = answer_ok;
  std::thread thread_;
};

// Waits for `predicate` to hold, checking every few milliseconds; false after `timeout`.
bool eventually(const std::function<bool()>& predicate,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace tolvo::testing
