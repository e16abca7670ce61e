// The one open connection to the Discord client: owns its file descriptor and closes it once.
#pragma once

#include <utility>

namespace tolvo::discord_ipc {

class IpcSocket {
 public:
  explicit IpcSocket(int fd) : fd_(fd) {}
  IpcSocket(IpcSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  IpcSocket& operator=(IpcSocket&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  IpcSocket(const IpcSocket&) = delete;
  IpcSocket& operator=(const IpcSocket&) = delete;
  ~IpcSocket() { close(); }

  int fd() const { return fd_; }
  void close();

 private:
  int fd_;
};

}  // namespace tolvo::discord_ipc
