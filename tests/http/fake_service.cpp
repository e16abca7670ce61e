/*
 * Runs the fake as a Node child process and talks to it over its control API. Starting goes in a
 * fixed order: make a temporary folder, spawn node with pipes on its standard input and output,
 * read one line of JSON holding the port, publish the port and certificate path in the
 * environment, then build the control client. The public control calls all go through one helper
 * that reports unexpected replies as test failures. The write end of the child's standard input
 * stays open for the object's whole life, since closing it tells the child to stop.
 */
#include "tests/http/fake_service.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "build_config.hpp"
#include "platform/http/test_routing.hpp"
#include "platform/json/parse.hpp"

extern char** environ;

namespace tolvo::testing {
namespace {

constexpr auto ready_limit = std::chrono::seconds(60);

// The first line the child writes, or empty when none arrives within the limit.
std::string read_ready_line(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + ready_limit;
  while (line.find('\n') == std::string::npos) {
    // The time left is worked out again on every pass, so the limit covers the whole line and does
    // not restart with each piece.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd waiting{fd, POLLIN, 0};
    // Waiting in poll first keeps read from blocking past the deadline when the child runs but
    // prints nothing.
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A read of 0 means the child closed its output, for example by exiting early, so the wait
    // ends at once.
    if (got <= 0) return {};
    line.append(buffer, static_cast<std::size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

FakeService* FakeService::shared(std::string* why_not) {
  static std::string failure;
  // The initialiser runs once per program, also when it fails: later callers get null and the same
  // stored reason, with no second attempt. The reason is declared first because the initialiser
  // writes to it.
  static std::unique_ptr<FakeService> instance = [] {
    std::unique_ptr<FakeService> fake(new FakeService());
    // Dropping the half-started object runs its destructor, which cleans up whatever start had
    // already made.
    if (!fake->start(&failure)) fake.reset();
    return fake;
  }();
  if (!instance && why_not != nullptr) *why_not = failure;
  return instance.get();
}

bool FakeService::start(std::string* why_not) {
  if constexpr (!build::test_build) {
    *why_not = "the fake is reached through host routing, which only test builds have";
    return false;
  }
  const std::filesystem::path fakes = std::filesystem::path(build::source_dir) / "tests/fakes";
  if (!std::filesystem::exists(fakes / "node_modules/tsx")) {
    *why_not = "tests/fakes has no node_modules (run npm ci there)";
    return false;
  }
  char pattern[] = "/tmp/tolvo-fake-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *why_not = "could not make a temporary folder";
    return false;
  }
  // Stored straight away so that the destructor removes the folder even if a later step fails.
  folder_ = pattern;
  ca_path_ = folder_ + "/ca.pem";

  int to_child[2];
  int from_child[2];
  // Close-on-exec keeps the parent's pipe ends out of the child. If the child held the write end
  // of its own input, it would never see that input close. The copies made by dup2 below do not
  // carry the flag.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
    *why_not = "could not make pipes";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, fakes.c_str());
  std::string ca_argument = ca_path_;
  // Port 0 lets the system pick a free port, so parallel runs do not collide; the chosen one comes
  // back in the ready line.
  char* argv[] = {const_cast<char*>("node"), const_cast<char*>("--import"), const_cast<char*>("tsx"),
                  const_cast<char*>("src/main.ts"), const_cast<char*>("--port"), const_cast<char*>("0"),
                  const_cast<char*>("--ca-out"), ca_argument.data(), const_cast<char*>("--exit-with-stdin"),
                  nullptr};
  const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the child's ends. With the write end of the output still
  // open here, an early exit of the child would not show as end of file.
  close(to_child[0]);
  close(from_child[1]);
  stdin_fd_ = to_child[1];
  if (spawned != 0) {
    // After a failed spawn the pid is unspecified, and -1 makes the destructor skip waiting and
    // killing.
    pid_ = -1;
    close(from_child[0]);
    *why_not = "could not start node";
    return false;
  }
  const std::string line = read_ready_line(from_child[0]);
  close(from_child[0]);
  auto ready = json::parse_strict(line);
  // An empty line, which is what a timeout gives, is not valid JSON and so ends here as well.
  if (!ready || !ready->is_object() || !(*ready)["port"].is_number_integer()) {
    *why_not = "the fake did not report ready: " + line;
    return false;
  }
  port_ = (*ready)["port"].get<int>();

  // Set before the control client is built, so that it and later clients in this program find the
  // fake. The final 1 replaces any value inherited from the shell.
  setenv(http::test_port_variable, std::to_string(port_).c_str(), 1);
  setenv(http::test_ca_variable, ca_path_.c_str(), 1);
  http::ClientOptions options;
  options.total_timeout = std::chrono::seconds(10);
  auto client = http::Client::build(options);
  if (!client) {
    *why_not = "no control client: " + client.error();
    return false;
  }
  client_.emplace(std::move(*client));
  return true;
}

FakeService::~FakeService() {
  // This must come before the wait, as it is the request to exit; otherwise the child would run
  // until it is killed.
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    int status = 0;
    // Polls 100 times, 20 ms apart, which gives the child about 2 seconds to leave by itself.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Collects the killed child so that it does not stay behind as a zombie.
      waitpid(pid_, &status, 0);
    }
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    // The overload with an error code is used so that a failed cleanup does not throw out of a
    // destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Sends one control request and gives back its parsed body. A failed send, another status or a
// broken body marks the current test as failed without stopping it and gives a null value, so
// callers check the type before using the result. An empty body also gives null but is no failure.
json::Value FakeService::control(http::Method method, std::string_view path, const std::optional<json::Value>& body,
                                 long expected_status) {
  http::Request request;
  request.method = method;
  request.url = std::string(build::api_origin) + "/__control/" + std::string(path);
  if (body) {
    request.body = body->dump();
    request.headers.push_back({"content-type", "application/json"});
  }
  auto reply = client_->send(request);
  if (!reply) {
    ADD_FAILURE() << "control " << path << ": " << reply.error().message;
    return {};
  }
  if (reply->status != expected_status) {
    ADD_FAILURE() << "control " << path << " answered " << reply->status << ": " << reply->body;
    return {};
  }
  if (reply->body.empty()) return {};
  auto parsed = json::parse_strict(reply->body);
  if (!parsed) {
    ADD_FAILURE() << "control " << path << " gave no JSON: " << reply->body;
    return {};
  }
  return std::move(*parsed);
}

void FakeService::reset() { control(http::Method::Post, "reset", std::nullopt, 200); }

void FakeService::put_state(const json::Value& state) {
  control(http::Method::Put, "state", state, 200);
}

std::string FakeService::add_failure(const json::Value& rule) {
  auto added = control(http::Method::Post, "failures", rule, 201);
  return added.is_object() && added["id"].is_string() ? added["id"].get<std::string>() : std::string();
}

void FakeService::add_session(const json::Value& session) { control(http::Method::Post, "sessions", session, 201); }

json::Value FakeService::requests(std::string_view filter) {
  std::string path = "requests";
  // The filter is appended as it stands, so the caller must already have encoded it.
  if (!filter.empty()) path += "?" + std::string(filter);
  auto log = control(http::Method::Get, path, std::nullopt, 200);
  // Falls back to an empty array so that tests can take the size without a type check.
  return log.is_array() ? log : json::Value::array();
}

void FakeService::clear_requests() { control(http::Method::Delete, "requests", std::nullopt, 200); }

}  // namespace tolvo::testing
