// The world the WebDriver suite runs the program in, brought up by the end-to-end fixture: a private X
// server with a window manager, a private session bus and keyring, the fake service and Roblox APIs, the
// test game and a throwaway home. The program itself is started by WebKitWebDriver, so this host only
// says where everything is and then serves the suite's requests, one JSON object a line:
//   first line out  {"ready":true,"environment":{...},"binary":"...","artifacts":"..."} for the driver, or
//                   {"ready":false,"skip":bool,"error":"..."}
//   {"op":"prepare"}                         signs the running program in and watches the test server
//   {"op":"control","request":{...}}         one request on the program's test control channel
//   {"op":"capture","name":"Builderman"}     the capture key pressed over a name the game draws
//   {"op":"opened"}                          the links handed to the desktop's opener so far
//   {"op":"fake","method":"requests","filter":"..."}  the fake service's request log
// Every answer is {"ok":true,"value":...} or {"ok":false,"error":"..."}. End of input ends everything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/json/value.hpp"
#include "tests/e2e/capture_world.hpp"

namespace tolvo::e2e {
namespace {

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

json::Value serve(CaptureWorld& world, const json::Value& request) {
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
    auto pressed = world.press_at(drawn.x, drawn.y, capture_key);
    return pressed ? ok() : fail(pressed.error());
  }
  if (op == "opened") return ok(opened_links(world.home()));
  if (op == "fake" && request.value("method", "") == "requests") {
    return ok(world.fake().requests(request.value("filter", std::string())));
  }
  return fail("unknown request " + request.dump());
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
  say(out, {{"ready", true},
            {"environment", environment(world.home())},
            {"binary", TOLVO_APP_BINARY},
            {"artifacts", TOLVO_TEST_ARTIFACTS}});
  for (std::string line; std::getline(std::cin, line);) {
    const auto request = json::Value::parse(line, nullptr, false);
    const json::Value answer = request.is_object() ? serve(world, request) : fail("a request is one JSON object");
    say(out, answer);
  }
  return 0;
}

}  // namespace
}  // namespace tolvo::e2e

int main() { return tolvo::e2e::host(); }
