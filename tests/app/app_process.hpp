// The real program started under a throwaway home and runtime folder, driven through its test-build
// control channel (by this process, or by another that starts it, such as a WebDriver server).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/value.hpp"

namespace tolvo::testing {

// An Xvfb server of its own at 1920 x 1080, so the main window fits and can be centred whatever display
// the tests were started on.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
};

// The folders one run of the program sees as HOME, the XDG folders and its own XDG_RUNTIME_DIR.
class AppHome {
 public:
  explicit AppHome(std::string display);
  ~AppHome();
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_dir() const;
  // Comes first in the program's PATH: stand-ins for desktop tools (xdg-open) go here.
  std::filesystem::path bin_dir() const { return root_ / "bin"; }
  // Where the program listens for the control channel.
  std::filesystem::path control_socket() const;
  std::vector<std::string> environment() const;
  // One more "NAME=value" for the program, for example the fake services' routing.
  void add_environment(std::string entry) { extra_environment_.push_back(std::move(entry)); }

 private:
  std::filesystem::path root_;
  std::string display_;
  std::vector<std::string> extra_environment_;
};

// The program's control channel, whoever started the program.
class ControlClient {
 public:
  explicit ControlClient(std::filesystem::path socket) : control_(std::move(socket)) {}
  virtual ~ControlClient() = default;

  // Whether the channel answers and window "main" has its page (its scripts answer a command).
  bool page_answers();
  // One request; none when the channel could not be reached or closed without an answer.
  std::optional<json::Value> request(const json::Value& message);
  std::optional<json::Value> invoke(const std::string& command, json::Value args = json::Value::object());
  std::optional<json::Value> window(const std::string& label = "main");
  // Starts keeping the payloads of `event` that window `label` receives; `recorded` gives them in order.
  bool record(const std::string& label, const std::string& event);
  std::optional<json::Value> recorded(const std::string& label, const std::string& event);
  // Whether the control channel's socket accepts a connection.
  bool control_reachable() const;

 private:
  std::filesystem::path control_;
};

class AppProcess : public ControlClient {
 public:
  AppProcess(const AppHome& home, std::vector<std::string> arguments = {});
  // Another build of the program, for example the shipped one, which has no control channel.
  AppProcess(const AppHome& home, std::vector<std::string> arguments, const std::filesystem::path& program);
  ~AppProcess() override;  // kills the program if it still runs
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // Waits until the control channel answers and window "main" has its page.
  bool wait_until_ready(std::chrono::seconds timeout = std::chrono::seconds(60));
  // The exit status once the program has ended; none when it still runs after `timeout`.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  // What the program wrote to its standard error so far.
  std::string error_output() const;
  int pid() const { return pid_; }

 private:
  std::filesystem::path error_output_;
  int pid_ = -1;
  std::optional<int> status_;
};

// Output of a command line, or none when it could not run.
std::optional<std::string> run_text(const std::string& command);

}  // namespace tolvo::testing
