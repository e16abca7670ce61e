// What the real program holds in memory, process by process: the program, each WebKit web process (one per
// window: main, panel, overlay, in the order they started) and WebKit's network process, resident,
// proportional (shared pages split among their users) and private, from /proc/<pid>/smaps_rollup.
//   memory_footprint [--program PATH]... [--shipped PATH]... [--captures N] [--players N] [--env NAME=value] [--idle SECONDS]
// Each --program (a test build; the tree's own by default) runs in a world of its own: the pages signed in
// with the test server's mod panel open, the roster watched, N captures over the game (20 by default), then
// idle; --players adds that many players to the roster. Several --program give before and after in one
// run. Each --shipped starts a shipped build signed out, on a private X server and session bus, and measures it
// after the same idle time (30 s by default). Built and run like capture_latency (scripts/bench.sh).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_usage.hpp"
#include "bench/program_world.hpp"
#include "tests/keychain/private_session_bus.hpp"
#include "tests/x11/support/private_display.hpp"

namespace {

using namespace std::chrono_literals;
using tolvo::bench::ProgramWorld;

constexpr auto capture_spacing = 2600ms;  // 8 captures in 20 s are allowed

struct Arguments {
  tolvo::bench::BenchArguments world;
  std::vector<std::string> shipped;
  int captures = 20;
  int idle_seconds = 30;
};

bool parse(int argc, char** argv, Arguments& arguments) {
  const bool known = tolvo::bench::parse_arguments(argc, argv, arguments.world, [&](const std::string& flag, const std::string& value) {
    if (flag == "--shipped") arguments.shipped.push_back(value);
    else if (flag == "--captures") arguments.captures = std::max(0, std::atoi(value.c_str()));
    else if (flag == "--idle") arguments.idle_seconds = std::max(0, std::atoi(value.c_str()));
    else return false;
    return true;
  });
  if (!known) return false;
  if (arguments.world.programs.empty() && arguments.shipped.empty()) arguments.world.programs.push_back(TOLVO_APP_BINARY);
  return true;
}

int measure_in_world(const std::string& program, const Arguments& arguments) {
  auto world = tolvo::bench::start_world("memory_footprint", program, arguments.world, false);
  if (!world) return world.error();
  for (int i = 0; i < arguments.captures; ++i) {
    const auto pressed_at = std::chrono::steady_clock::now();
    if (auto captured = (*world)->capture(); !captured) {
      std::fprintf(stderr, "memory_footprint: capture %d: %s\n", i + 1, captured.error().c_str());
      return 1;
    }
    std::this_thread::sleep_until(pressed_at + capture_spacing);
  }
  std::this_thread::sleep_for(std::chrono::seconds(arguments.idle_seconds));
  tolvo::bench::print_memory(program + ": signed in, mod panel open, " + std::to_string(arguments.world.players + 2) +
                                 " players, " + std::to_string(arguments.captures) + " captures, idle " +
                                 std::to_string(arguments.idle_seconds) + " s",
                             (*world)->processes());
  return 0;
}

int measure_shipped(const std::string& program, const Arguments& arguments) {
  if (auto missing = tolvo::testing::missing_program({"Xvfb", "openbox", "dbus-daemon", "gnome-keyring-daemon"})) {
    std::fprintf(stderr, "memory_footprint: needs %s\n", missing->c_str());
    return 77;
  }
  tolvo::xtest::PrivateDisplay display({true, 1920, 1080, 24});
  if (display.name().empty()) {
    std::fprintf(stderr, "memory_footprint: no private X server: %s\n", display.error().c_str());
    return 1;
  }
  auto bus = tolvo::testing::PrivateSessionBus::start();
  if (!bus || !(*bus)->start_keyring()) {
    std::fprintf(stderr, "memory_footprint: no private session bus and keyring\n");
    return 1;
  }
  tolvo::testing::AppHome home(display.name());
  home.add_environment("DBUS_SESSION_BUS_ADDRESS=" + (*bus)->address());
  tolvo::testing::AppProcess app(home, {}, program);
  // The shipped build has no control channel: it is up once its three windows have their web processes.
  pid_t pid = 0;
  const bool up = tolvo::e2e::eventually(
      [&] {
        const auto running = tolvo::bench::children_running(::getpid(), program);
        if (running.size() != 1) return false;
        pid = running.front();
        int web = 0;
        for (const auto& process : tolvo::bench::program_processes(pid)) web += process.role.rfind("web", 0) == 0;
        return web >= 3;
      },
      120s);
  if (!up) {
    std::fprintf(stderr, "memory_footprint: the shipped program did not come up: %s\n", app.error_output().c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(arguments.idle_seconds));
  tolvo::bench::print_memory(program + ": shipped build, signed out, idle " + std::to_string(arguments.idle_seconds) + " s",
                             tolvo::bench::program_processes(pid));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse(argc, argv, arguments)) {
    std::fprintf(stderr,
                 "usage: memory_footprint [--program PATH]... [--shipped PATH]... [--captures N] [--players N] [--env NAME=value] "
                 "[--idle SECONDS]\n");
    return 2;
  }
  const int in_world = tolvo::bench::run_each(arguments.world.programs,
                                              [&](const std::string& program) { return measure_in_world(program, arguments); });
  const int shipped = tolvo::bench::run_each(arguments.shipped,
                                             [&](const std::string& program) { return measure_shipped(program, arguments); });
  return shipped != 0 ? shipped : in_world;
}
