/*
 * Lets a test drive the program over a local socket, one request at a time. A thread of its own
 * accepts a client, reads a line, dispatches the work to the main loop and blocks on a future
 * until the answer or a timeout. Page scripts answer by writing a log line with a prefix and a
 * request number, which `take_page_log` matches to the promise kept in `waiting_`. That map is
 * shared between threads under `mutex_`, and for page requests whoever removes an entry decides
 * its outcome, so a promise is set at most once.
 */
#include "src/lib/test_control.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "build_config.hpp"

static_assert(tolvo::build::test_build, "the control channel exists only in test builds");

namespace tolvo {
namespace {

// The trailing space belongs to the format: `take_page_log` cuts off exactly this text and expects
// the request number right after it.
constexpr std::string_view reply_prefix = "tolvo-test-reply ";
// Tested before each read, so the last read can carry a request past it by less than one buffer.
constexpr std::size_t request_limit = 1 << 16;
constexpr auto main_loop_wait = std::chrono::seconds(20);

// `body` runs in the page with `s` (the shell bridge) and `report` (sends the answer) in scope.
std::string page_script(std::uint64_t id, const std::string& body) {
  // A page without the bridge returns without a word, so the request ends by timeout, not by an
  // error reply. The number in the message is what ties the answer to its request.
  return "(function(){const s=window.__TOLVO_SHELL__;if(!s)return;"
         "const report=(r)=>s.invoke(\"plugin:log|log\",{level:3,message:\"" +
         std::string(reply_prefix) + std::to_string(id) + " \"+JSON.stringify(r)});" + body + "})();";
}

std::string invoke_script(std::uint64_t id, const json::Value& command, const json::Value& args) {
  // `dump` writes the values as JSON literals, so quotes inside a command name stay escaped in the
  // script. An undefined result becomes null because JSON.stringify would drop the `value` key
  // altogether.
  return page_script(id, "s.invoke(" + command.dump() + "," + args.dump() +
                             ").then((v)=>report({ok:true,value:v===undefined?null:v}),"
                             "(e)=>report({ok:false,error:String(e)}));");
}

// Events reach a page's listeners in the order they were sent; the recording keeps that order.
std::string record_script(std::uint64_t id, const json::Value& event) {
  // The listener is added only the first time an event is named; recording it again keeps the
  // earlier payloads and does not store each one twice. The box hangs on the page's window object,
  // so a reload empties it.
  return page_script(id, "const box=(window.__tolvoRecorded=window.__tolvoRecorded||{});const e=" + event.dump() +
                             ";if(!box[e]){box[e]=[];s.listen(e,(x)=>box[e].push(x.payload));}"
                             "report({ok:true,value:null});");
}

std::string recorded_script(std::uint64_t id, const json::Value& event) {
  // Reading does not clear the recording, and an event that was never recorded answers an empty
  // list.
  return page_script(id, "const box=window.__tolvoRecorded||{};report({ok:true,value:box[" + event.dump() +
                             "]||[]});");
}

std::string error_reply(const std::string& text) { return json::Value{{"ok", false}, {"error", text}}.dump(); }

}  // namespace

Result<std::filesystem::path, std::string> test_control_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return Err(std::string("XDG_RUNTIME_DIR is not set"));
  return std::filesystem::path(runtime) / (std::string(build::identifier) + ".control");
}

TestControl::~TestControl() {
  stop_listening();
  if (thread_.joinable()) thread_.detach();
}

void TestControl::stop_listening() {
  // Shutting the socket down wakes the thread blocked in `accept4`, whose failure ends `serve`.
  // The descriptor is still -1 if `start` never opened one.
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  // The destructor calls this too, and an exception leaving a destructor would end the process, so
  // errors are dropped.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

Result<void, std::string> TestControl::start(shell::Application& app) {
  app_ = &app;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = path_.string();
  // `>=` keeps one byte for the terminating zero, which the copy below includes through its `+ 1`.
  if (path.size() >= sizeof address.sun_path) return Err("the control socket path is too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return Err(std::string("control socket: ") + std::strerror(errno));
  ::unlink(path.c_str());
  // The old socket file is unlinked first because `bind` refuses a path that exists. The mask
  // takes all group and other permissions from the new one at creation; it applies to the whole
  // process, so it is put back right after `bind`.
  const mode_t old_mask = ::umask(077);
  const int bound = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(old_mask);
  if (bound != 0 || ::listen(socket_, 8) != 0) return Err(std::string("control socket: ") + std::strerror(errno));
  // Started last: `serve` reads `socket_` and `app_` without a lock, so both must be set by now.
  thread_ = std::thread([this] { serve(); });
  return Ok{};
}

void TestControl::serve() {
  for (;;) {
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // A signal only interrupts the wait; every other failure, the shutdown included, ends the
      // thread.
      if (errno == EINTR) continue;
      return;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id. On a mismatch the connection is closed without a
    // reply line.
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid()) answer(client);
    ::close(client);
  }
}

void TestControl::answer(int client) {
  std::string request;
  char buffer[4096];
  // A request may arrive in several pieces. Reading stops at the newline, the size limit, end of
  // input or an error, and what came before the first newline is handled; without a newline that
  // is the whole text.
  while (request.find('\n') == std::string::npos && request.size() < request_limit) {
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string reply = handle(request.substr(0, request.find('\n'))) + "\n";
  for (std::size_t sent = 0; sent < reply.size();) {
    // `write` may take only part of the reply, so the rest is sent from where it stopped.
    const ssize_t wrote = ::write(client, reply.data() + sent, reply.size() - sent);
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

std::string TestControl::handle(const std::string& text) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so gets the
  // error reply below.
  const auto request = json::Value::parse(text, nullptr, false);
  if (!request.is_object() || !request.contains("op") || !request.contains("window")) {
    return error_reply("a request needs op and window");
  }
  const std::string op = request.value("op", "");
  const std::string label = request.value("window", "");
  // Shared because the main loop may run its task after this call has timed out and returned; the
  // promise must still exist then.
  auto answer = std::make_shared<std::promise<std::string>>();
  auto result = answer->get_future();
  // Real numbers start at 1, so after a timed-out "window" request erasing 0 removes nothing.
  std::uint64_t invoke_id = 0;

  if (op == "window") {
    app_->dispatch([app = app_, label, answer] {
      shell::Window* window = app->window(label);
      // A missing window is still a normal answer: `exists` is false, the url is empty and the
      // numbers come from default values.
      const shell::Size page = window ? window->inner_size() : shell::Size{};
      const shell::Point frame = window ? window->position() : shell::Point{};
      answer->set_value(json::Value{{"exists", window != nullptr},
                                    {"visible", window && window->is_visible()},
                                    {"url", window ? window->url() : ""},
                                    {"width", page.width},
                                    {"height", page.height},
                                    {"x", frame.x},
                                    {"y", frame.y}}
                            .dump());
    });
  } else if (op == "invoke" || op == "record" || op == "recorded") {
    const bool invoking = op == "invoke";
    if (invoking && (!request.contains("cmd") || !request["cmd"].is_string())) return error_reply("invoke needs cmd");
    if (!invoking && (!request.contains("event") || !request["event"].is_string())) {
      return error_reply(op + " needs event");
    }
    const std::uint64_t id = invoke_id = ++next_id_;
    {
      // Entered before the script is dispatched; otherwise a quick page could answer before there
      // is an entry to find.
      std::lock_guard lock(mutex_);
      waiting_[id] = answer;
    }
    const std::string script = invoking ? invoke_script(id, request["cmd"], request.value("args", json::Value::object()))
                               : op == "record" ? record_script(id, request["event"])
                                                : recorded_script(id, request["event"]);
    app_->dispatch([app = app_, label, script, answer, id, this] {
      shell::Window* window = app->window(label);
      if (!window) {
        std::lock_guard lock(mutex_);
        // `erase` gives 0 when the timeout has already taken the entry, and then nobody is waiting
        // for this answer.
        if (waiting_.erase(id)) answer->set_value(error_reply("no window " + label));
        return;
      }
      window->run_script(script);
    });
  } else {
    return error_reply("unknown op " + op);
  }

  // The default is 20 * 1000 = 20000 ms. It covers both the wait for the main loop and the page's
  // own work.
  const auto wait = std::chrono::milliseconds(request.value("timeoutMs", std::int64_t{main_loop_wait.count() * 1000}));
  if (result.wait_for(wait) != std::future_status::ready) {
    std::lock_guard lock(mutex_);
    // Once the entry is gone, a late reply from the page is swallowed by `take_page_log`.
    waiting_.erase(invoke_id);
    return error_reply("no answer in time");
  }
  return result.get();
}

bool TestControl::take_page_log(const shell::PageLogLine& line) {
  if (!line.message.starts_with(reply_prefix)) return false;
  const std::string rest = line.message.substr(reply_prefix.size());
  // For `tolvo-test-reply 7 {"ok":true}` the rest is `7 {"ok":true}`: the first space is at 1, the
  // number is 7 and the answer starts at 2. Later spaces belong to the JSON.
  const std::size_t space = rest.find(' ');
  if (space == std::string::npos) return true;
  const std::uint64_t id = std::strtoull(rest.substr(0, space).c_str(), nullptr, 10);
  std::shared_ptr<std::promise<std::string>> answer;
  {
    std::lock_guard lock(mutex_);
    const auto found = waiting_.find(id);
    // Late or repeated replies still return true, since the line belongs to this channel even with
    // nobody waiting.
    if (found == waiting_.end()) return true;
    answer = found->second;
    waiting_.erase(found);
  }
  answer->set_value(rest.substr(space + 1));
  return true;
}

}  // namespace tolvo
