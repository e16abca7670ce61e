// The world the WebDriver suite runs the program in, brought up by the end-to-end fixture: a private X
// server with a window manager, a private session bus and keyring, the fake service and Roblox APIs, the
// test game and a throwaway home. The program itself is started by WebKitWebDriver, so this host only
// says where everything is and then serves the suite's requests, one JSON object a line:
//   first line out  {"ready":true,"environment":{...},"binary":"...","artifacts":"..."} for the driver
//                   (artifacts: $TOLVO_TEST_ARTIFACTS, else the build tree's test-artifacts/webdriver), or
//                   {"ready":false,"skip":bool,"error":"..."}
//   {"op":"prepare"}                         signs the running program in and watches the test server
//   {"op":"control","request":{...}}         one request on the program's test control channel
//   {"op":"capture","name":"Builderman"}     the capture key pressed over a name the game draws;
//                                            "keys":"Ctrl+Alt+K" presses that combination instead
//   {"op":"presses"}                         when each of those presses was sent, in seconds of the
//                                            monotonic clock (CLOCK_MONOTONIC), oldest first
//   {"op":"hold_keys","keys":"Ctrl+Alt+J"}    another X client grabs the combination, as another
//                                            program's shortcut would
//   {"op":"release_keys"}                    that client lets go of every combination it holds
//   {"op":"close_game"}, {"op":"open_game"}   the test game ends, as a player closing it; it starts again
//                                            (the program counts only this world's game)
//   {"op":"opened"}                          the links handed to the desktop's opener so far
//   {"op":"clipboard"}                       the clipboard's text, or null when nobody owns it
//   {"op":"tray_click"}                      a click on the program's tray icon (a StatusNotifierWatcher
//                                            of the host's own stands in for the panel's tray host)
//   {"op":"fake","method":"requests","filter":"..."}  the fake service's request log
//   {"op":"discord"}, {"op":"notifications"}  what the desktop peers of alerts saw (alert_peers.hpp)
// Every answer is {"ok":true,"value":...} or {"ok":false,"error":"..."}. End of input ends everything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <glib-unix.h>

#include "platform/json/value.hpp"
#include "tests/e2e/capture_world.hpp"
#include "tests/support/main_loop.hpp"
#include "tests/tray/fake_watcher.hpp"
#include "tests/webdriver/alert_peers.hpp"
#include "tests/webdriver/key_holder.hpp"

namespace tolvo::e2e {
namespace {

using namespace std::chrono_literals;
using trayicon::testing::FakeWatcher;

constexpr const char* capture_key = "Ctrl+Shift+X";

json::Value ok(json::Value value = nullptr) { return {{"ok", true}, {"value", std::move(value)}}; }
json::Value fail(const std::string& text) { return {{"ok", false}, {"error", text}}; }

// xdg-open stand-in: keeps every link it is given, one a line.
void install_opener(const testing::AppHome& home) {
  const auto script = home.bin_dir() / "xdg-open";
  const auto log = home.root() / "opened.txt";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
  ::chmod(script.c_str(), 0700);
}

json::Value opened_links(const testing::AppHome& home) {
  json::Value links = json::Value::array();
  std::ifstream in(home.root() / "opened.txt");
  for (std::string line; std::getline(in, line);) links.push_back(line);
  return links;
}

json::Value environment(const testing::AppHome& home) {
  json::Value variables = json::Value::object();
  for (const auto& entry : home.environment()) {
    const auto equals = entry.find('=');
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return variables;
}

// Where screenshots and logs go: $TOLVO_TEST_ARTIFACTS, so runs side by side keep theirs apart, else the
// build tree's folder.
std::string artifacts_folder() {
  const char* chosen = std::getenv("TOLVO_TEST_ARTIFACTS");
  return chosen != nullptr && *chosen != '\0' ? chosen : TOLVO_TEST_ARTIFACTS;
}

json::Value click_tray(FakeWatcher& watcher) {
  if (!main_loop::pump_until([&] { return !watcher.registered().empty(); }, 20s)) {
    return fail("the program's tray item never registered");
  }
  // The latest registration is the running program's: a program started again registers anew.
  // Where a panel would put its icon: the top edge, in the middle.
  if (!watcher.call_item(watcher.registered().back(), "Activate", g_variant_new("(ii)", 960, 10))) {
    return fail("the tray item did not answer the click");
  }
  return ok();
}

// Seconds of the monotonic clock, the clock the program's capture rate limit and Python's time.monotonic() read.
double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

json::Value serve(CaptureWorld& world, FakeWatcher& watcher, KeyHolder& holder, json::Value& presses,
                  const json::Value& request) {
  const std::string op = request.value("op", "");
  if (op == "prepare") {
    auto prepared = world.prepare_program();
    return prepared ? ok() : fail(prepared.error());
  }
  if (op == "control") {
    auto answer = world.control().request(request.value("request", json::Value::object()));
    return answer ? ok(*answer) : fail("the control channel did not answer");
  }
  if (op == "capture") {
    const DrawnName& drawn = world.name(request.value("name", ""));
    if (drawn.name.empty()) return fail("the game does not draw " + request.value("name", std::string()));
    if (!world.activate(world.game_window())) return fail("the game window could not be brought to the front");
    auto pressed = world.press_at(drawn.x, drawn.y, request.value("keys", std::string(capture_key)));
    if (!pressed) return fail(pressed.error());
    presses.push_back(monotonic_seconds());
    return ok();
  }
  if (op == "presses") return ok(presses);
  if (op == "hold_keys") {
    auto held = holder.hold(request.value("keys", std::string()));
    return held ? ok() : fail(held.error());
  }
  if (op == "release_keys") {
    holder.release_all();
    return ok();
  }
  if (op == "close_game") {
    world.close_game();
    return ok();
  }
  if (op == "open_game") {
    auto opened = world.open_game();
    return opened ? ok() : fail(opened.error());
  }
  if (op == "opened") return ok(opened_links(world.home()));
  if (op == "clipboard") {
    auto text = world.clipboard();
    return ok(text ? json::Value(*text) : json::Value(nullptr));
  }
  if (op == "tray_click") return click_tray(watcher);
  if (op == "fake" && request.value("method", "") == "requests") {
    return ok(world.fake().requests(request.value("filter", std::string())));
  }
  return fail("unknown request " + request.dump());
}

json::Value answer(CaptureWorld& world, FakeWatcher& watcher, KeyHolder& holder, AlertPeers& peers,
                   json::Value& presses, const json::Value& request) {
  if (auto answered = peers.serve(request)) return *answered;
  return serve(world, watcher, holder, presses, request);
}

// The answers get standard output to themselves; the world's programs write theirs to standard error.
FILE* take_standard_output() {
  const int answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  return ::fdopen(answers, "w");
}

void say(FILE* out, const json::Value& message) {
  std::fputs((message.dump() + "\n").c_str(), out);
  std::fflush(out);
}

int host() {
  FILE* out = take_standard_output();
  WorldOptions options;
  options.players = {{"Builderman", 501}, {"Stranger_42", 0}};
  options.lookups = false;
  options.dismiss_after_ms = 60000;
  options.start_program = false;
  bool skip = false;
  auto started = CaptureWorld::start(options, &skip);
  if (!started) {
    say(out, {{"ready", false}, {"skip", skip}, {"error", started.error()}});
    return 0;
  }
  CaptureWorld& world = **started;
  install_opener(world.home());
  FakeWatcher watcher(world.bus_address());
  if (!main_loop::pump_until([&] { return watcher.owns_name(); }, 10s)) {
    say(out, {{"ready", false}, {"skip", false}, {"error", "the tray watcher did not get its bus name"}});
    return 0;
  }
  auto peers = AlertPeers::start(world.home(), world.bus_address());
  if (!peers) {
    say(out, {{"ready", false}, {"skip", false}, {"error", peers.error()}});
    return 0;
  }
  say(out, {{"ready", true},
            {"environment", environment(world.home())},
            {"binary", TOLVO_APP_BINARY},
            {"artifacts", artifacts_folder()}});
  // Requests are served on the main loop, which also answers the program's calls to the watcher.
  KeyHolder holder(world.display());
  struct Session {
    CaptureWorld& world;
    FakeWatcher& watcher;
    KeyHolder& holder;
    AlertPeers& peers;
    FILE* out;
    GMainLoop* loop;
    std::string pending;
    json::Value presses;
  } session{world, watcher, holder, **peers, out, g_main_loop_new(nullptr, FALSE), {}, json::Value::array()};
  g_unix_fd_add(
      STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int fd, GIOCondition, gpointer data) -> gboolean {
        auto& self = *static_cast<Session*>(data);
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
          g_main_loop_quit(self.loop);
          return G_SOURCE_REMOVE;
        }
        self.pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = self.pending.find('\n')) != std::string::npos;) {
          const auto request = json::Value::parse(self.pending.substr(0, end), nullptr, false);
          self.pending.erase(0, end + 1);
          say(self.out, request.is_object()
                            ? answer(self.world, self.watcher, self.holder, self.peers, self.presses, request)
                            : fail("a request is one JSON object"));
        }
        return G_SOURCE_CONTINUE;
      },
      &session);
  g_main_loop_run(session.loop);
  g_main_loop_unref(session.loop);
  return 0;
}

}  // namespace
}  // namespace tolvo::e2e

int main() { return tolvo::e2e::host(); }
