// A control channel that exists only in test builds: the GUI tests drive the running program through it.
// A Unix socket in $XDG_RUNTIME_DIR, mode 0600, that serves only connections of this process's own user.
// One JSON request per connection, one JSON line back:
//   {"op":"invoke","window":"main","cmd":"snapshot","args":{}}  runs invoke() in that window's page, so the
//       call takes the page's whole path (isolation world, allowlist, bridge, dispatch);
//       answers {"ok":true,"value":...} or {"ok":false,"error":"..."}; a page that has not loaded its
//       scripts yet cannot answer, so "timeoutMs" may shorten the wait (20 s by default)
//   {"op":"window","window":"main"}  answers {"exists":..,"visible":..,"url":"..","width":..,"height":..,
//       "x":..,"y":..} (the page's size, the frame's top-left corner)
//   {"op":"record","window":"overlay","event":"ondel://overlay-state"}  from now on keeps every payload of
//       that event the page receives; {"op":"recorded",...} with the same fields answers them in order
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/result.hpp"
#include "platform/shell/gtk/application.hpp"

namespace tolvo {

class TestControl {
 public:
  explicit TestControl(std::filesystem::path socket_path) : path_(std::move(socket_path)) {}
  ~TestControl();
  TestControl(const TestControl&) = delete;
  TestControl& operator=(const TestControl&) = delete;

  // Starts listening; the requests are served on the main loop of `app`.
  Result<void, std::string> start(shell::Application& app);

  // Takes no more connections and removes the socket; a request being served still gets its answer.
  void stop_listening();

  // The page log bridge hands every line here first; true when it was a reply of this channel.
  bool take_page_log(const shell::PageLogLine& line);

 private:
  void serve();
  void answer(int client);
  std::string handle(const std::string& request);

  std::filesystem::path path_;
  shell::Application* app_ = nullptr;
  int socket_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<std::promise<std::string>>> waiting_;
  std::atomic<std::uint64_t> next_id_{0};
};

// $XDG_RUNTIME_DIR/<identifier>.control
Result<std::filesystem::path, std::string> test_control_path();

}  // namespace tolvo
