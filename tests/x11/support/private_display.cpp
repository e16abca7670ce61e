#include "tests/x11/support/private_display.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/x11/connection.hpp"
#include "platform/x11/window_properties.hpp"

extern char** environ;

namespace tolvo::xtest {
namespace {

pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& extra_environment,
            const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) environment.emplace_back(*e);
  }
  environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  for (std::string& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// openbox names itself on the root window early in its start-up, and requests that reach it before its
// event loop runs wait until more traffic wakes it. So: map a probe window and touch a root property until
// openbox manages the probe (it sets WM_STATE).
bool wait_for_window_manager(const std::string& display_name, std::chrono::seconds timeout) {
  auto connection = x11::Connection::open(display_name.c_str());
  if (!connection) return false;
  Display* display = connection->display();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto wait = [&](auto ready) {
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  bool named = wait([&] {
    auto check = x11::read_values(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    return check && !check->empty() && (*check)[0] != 0;
  });
  if (!named) return false;
  Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display, probe);
  XSync(display, False);
  Atom nudge = XInternAtom(display, "_TOLVO_TEST_NUDGE", False);
  bool managed = wait([&] {
    long value = 0;
    XChangeProperty(display, DefaultRootWindow(display), nudge, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display, False);
    return x11::read_values(display, probe, "WM_STATE").has_value();
  });
  XDeleteProperty(display, DefaultRootWindow(display), nudge);
  XDestroyWindow(display, probe);
  XSync(display, False);
  return managed;
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Xvfb on a display number of its own choosing would start at :0, where other test programs on this
// machine start theirs too; a random high number keeps the servers apart.
std::string start_server(const PrivateDisplay::Options& options, pid_t& server) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> numbers(1000, 30000);
  const std::string screen =
      std::to_string(options.width) + "x" + std::to_string(options.height) + "x" + std::to_string(options.depth);
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string name = ":" + std::to_string(numbers(random));
    server = spawn({"Xvfb", name, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                    "tcp", "-noreset"},
                   {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its number once it accepts connections; it exits without a word when the
    // number is taken.
    std::string number;
    char c;
    while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) return ":" + number;
    end(server);
    server = -1;
  }
  return {};
}

}  // namespace

PrivateDisplay::PrivateDisplay(Options options) {
  const std::string display_name = start_server(options, server_);
  if (display_name.empty()) {
    error_ = "Xvfb did not start";
    return;
  }
  if (options.window_manager) {
    window_manager_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_name}, nullptr);
    if (window_manager_ <= 0 || !wait_for_window_manager(display_name, std::chrono::seconds(30))) {
      error_ = "openbox did not start";
      return;
    }
  }
  name_ = display_name;
}

PrivateDisplay::~PrivateDisplay() {
  end(window_manager_);
  end(server_);
}

}  // namespace tolvo::xtest
