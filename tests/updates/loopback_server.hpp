// A plain-HTTP server on 127.0.0.1 for the updater's tests: each path answers with a fixed status and a body
// written in separate pieces, with or without a Content-Length header, and a pause between pieces that a
// test can make long to play a server that trickles. Connections are served one at a time.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvo::testing {

struct Route {
  long status = 200;
  std::vector<std::string> pieces;
  bool content_length = true;
  std::chrono::milliseconds pause{5};  // between pieces
};

struct SeenRequest {
  std::string method;
  std::string path;
  std::string accept;
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return listener_ >= 0; }
  std::string url(const std::string& path) const;
  void set(const std::string& path, Route route);
  std::vector<SeenRequest> requests() const;

 private:
  void serve();
  void answer(int connection);
  // False when the server is stopping.
  bool wait(std::chrono::milliseconds pause) const;

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<SeenRequest> requests_;
  std::thread thread_;
};

}  // namespace tolvo::testing
