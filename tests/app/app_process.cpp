/*
 * Runs the real program for tests in a private X display and a temporary home, and talks to it
 * over a Unix socket. The display's name goes into the home, whose environment and socket path
 * then go to the process object, so the three are built in that order and must be destroyed in
 * reverse. Requests travel as JSON, one connection each, while the child's end is followed
 * separately through waitpid.
 */
#include "tests/app/app_process.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace tolvo::testing {

// Xvfb picks a free display number itself and writes it, ended by a newline, to the descriptor
// given with -displayfd. The read loop therefore also waits until the server is up: "99" and a
// newline give ":99". The parent closes its own write end first, since otherwise a server that
// fails to start would never produce end of file and the loop would hang.
VirtualDisplay::VirtualDisplay() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    const std::string fd = std::to_string(pipe_fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string number;
  char c;
  while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

AppHome::AppHome(std::string display) : display_(std::move(display)) {
  // mkdtemp replaces the X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvo-app-test-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  std::filesystem::create_directories(root_ / "runtime");
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(bin_dir());
}

AppHome::~AppHome() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path AppHome::data_dir() const { return root_ / "data" / "app.tolvo.dunmo"; }

std::filesystem::path AppHome::control_socket() const { return root_ / "runtime" / "app.tolvo.dunmo.control"; }

// This is the child's whole environment; nothing is inherited from the test runner.
std::vector<std::string> AppHome::environment() const {
  std::vector<std::string> env{"HOME=" + root_.string(),
                               "XDG_DATA_HOME=" + (root_ / "data").string(),
                               "XDG_STATE_HOME=" + (root_ / "state").string(),
                               "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                               "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
                               "PATH=" + bin_dir().string() + ":/usr/bin:/bin",
                               "DISPLAY=" + display_};
  env.insert(env.end(), extra_environment_.begin(), extra_environment_.end());
  return env;
}

AppProcess::AppProcess(const AppHome& home, std::vector<std::string> arguments) : ControlClient(home.control_socket()) {
  std::vector<std::string> argv_text{TOLVO_APP_BINARY};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  const auto env_text = home.environment();
  // These arrays only point into argv_text and env_text, so both must stay alive and unchanged
  // until execve. They are filled before the fork, leaving the child nothing to allocate.
  std::vector<char*> argv, envp;
  for (const auto& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

AppProcess::~AppProcess() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// The newline ends the message, and the reply is whatever arrives until the program closes the
// connection.
std::optional<json::Value> ControlClient::request(const json::Value& message) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, control_.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  const std::string text = message.dump() + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ::close(fd);
    return std::nullopt;
  }
  std::string reply;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  // With exceptions turned off, an empty or malformed reply becomes a discarded value and so none.
  auto parsed = json::Value::parse(reply, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::optional<json::Value> ControlClient::invoke(const std::string& command, json::Value args) {
  return request({{"op", "invoke"}, {"window", "main"}, {"cmd", command}, {"args", std::move(args)}});
}

std::optional<json::Value> ControlClient::window(const std::string& label) {
  return request({{"op", "window"}, {"window", label}});
}

bool ControlClient::record(const std::string& label, const std::string& event) {
  auto answer = request({{"op", "record"}, {"window", label}, {"event", event}});
  return answer && answer->value("ok", false);
}

std::optional<json::Value> ControlClient::recorded(const std::string& label, const std::string& event) {
  auto answer = request({{"op", "recorded"}, {"window", label}, {"event", event}});
  if (!answer || !answer->value("ok", false)) return std::nullopt;
  return (*answer)["value"];
}

bool ControlClient::page_answers() {
  // The bridge answers once the page has run its scripts.
  auto answer = request({{"op", "invoke"}, {"window", "main"}, {"cmd", "concealed"}, {"timeoutMs", 1000}});
  return answer && answer->value("ok", false);
}

bool AppProcess::wait_until_ready(std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // A program that has already ended stops the wait at once instead of using up the timeout.
    if (wait_exit(std::chrono::milliseconds(0))) return false;
    if (page_answers()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// The body runs before the deadline is checked, so a timeout of zero still polls once. waitpid
// reports an end only once, hence the stored status for later calls.
std::optional<int> AppProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // An end by signal is reported as shells do: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

std::optional<std::string> run_text(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  // A command that exits with anything but 0 gives none, even if it printed something.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

}  // namespace tolvo::testing
