/*
 * Serves canned HTTP replies from a background thread that the constructor starts and the
 * destructor joins. The thread sleeps in poll on the listening socket and a stop pipe, then reads
 * a request's head, records it and sends the route's pieces. Routes and recorded requests are
 * shared with the test's thread under one mutex.
 */
#include "tests/updates/loopback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/base/ascii.hpp"

namespace tolvo::testing {
namespace {

// One send may take just part of the bytes, so it loops until all are handed over. MSG_NOSIGNAL
// turns a client that hung up into a false result, where SIGPIPE would end the test program.
bool write_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The search starts at the first line break, which skips the request line. Names are lowered
// before comparing, so wanted must be given in lower case. A header that is absent gives an empty
// string.
std::string header_value(const std::string& head, const std::string& wanted) {
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos && start + 2 < head.size()) {
    const auto end = head.find("\r\n", start + 2);
    const std::string line = head.substr(start + 2, end - start - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      if (ascii::to_lower(line.substr(0, colon)) == wanted) {
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        return value;
      }
    }
    start = end;
  }
  return {};
}

}  // namespace

LoopbackServer::LoopbackServer() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so the system picks a free one and getsockname reads it back. If a step
  // fails, listener_ stays -1 and no thread is started, which running() reports and the destructor
  // checks.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  if (listener_ < 0) return;
  (void)::write(stop_[1], "x", 1);
  // The byte written to the pipe wakes the thread. Joining comes before closing, because the
  // thread still uses these descriptors until it returns.
  thread_.join();
  ::close(listener_);
  ::close(stop_[0]);
  ::close(stop_[1]);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::vector<SeenRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::wait(std::chrono::milliseconds pause) const {
  pollfd stop = {stop_[0], POLLIN, 0};
  // Sleeps on the stop pipe: 0 means the pause ran out. The stop byte is not read here or in
  // serve(), so it stays visible to both, and a long pause ends as soon as the server is
  // destroyed.
  return ::poll(&stop, 1, static_cast<int>(pause.count())) == 0;
}

void LoopbackServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void LoopbackServer::answer(int connection) {
  std::string head;
  char buffer[4096];
  // A request may arrive in several parts, so reading goes on to the blank line that ends the
  // head. The size cap stops a head that has no end.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  const auto first_space = head.find(' ');
  const auto second_space = head.find(' ', first_space + 1);
  SeenRequest seen{head.substr(0, first_space), head.substr(first_space + 1, second_space - first_space - 1),
                   header_value(head, "accept")};

  // An unknown path gets this 404. The route is copied under the lock, so a slow reply does not
  // hold the mutex while a test calls set() or requests().
  Route route{404, {"not found"}, true};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(seen);
    if (auto found = routes_.find(seen.path); found != routes_.end()) route = found->second;
  }
  std::size_t total = 0;
  for (const auto& piece : route.pieces) total += piece.size();
  std::string reply = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\nConnection: close\r\n";
  // Without this header the client learns the body's end from the connection closing.
  if (route.content_length) reply += "Content-Length: " + std::to_string(total) + "\r\n";
  reply += "\r\n";
  // TCP_NODELAY sends each piece at once instead of holding a small one back to join the next.
  const int on = 1;
  ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (!write_all(connection, reply)) return;
  for (const auto& piece : route.pieces) {
    if (!write_all(connection, piece) || !wait(route.pause)) return;
  }
  ::shutdown(connection, SHUT_WR);
}

}  // namespace tolvo::testing
