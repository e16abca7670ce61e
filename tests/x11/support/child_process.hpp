// A program started by a test with its own environment, its standard output read line by line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvo::xtest {

class ChildProcess {
 public:
  // `environment_overrides` ("NAME=value") replace or extend this process's environment.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment_overrides);
  ~ChildProcess();  // ends the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The next line of standard output without its line end; none at the end of output or after `timeout`.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Sends SIGTERM and waits; the exit status (128 + signal when killed).
  int stop();

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::string buffered_;
  std::optional<int> status_;
};

}  // namespace tolvo::xtest
