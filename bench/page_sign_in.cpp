/*
 * Prepares a signed-in page by running the program once under WebKitWebDriver. Creating the
 * WebDriver session launches the program, so the control channel is only waited for after that;
 * the token then goes in through that channel, and the sign-in record through a script run in the
 * page. Each WebDriver request is a curl command built by Driver, and the first step to fail
 * returns its message. Ending the session comes last, after a pause that lets the page's storage
 * reach the disk.
 */
#include "bench/page_sign_in.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/json/parse.hpp"
#include "tests/x11/support/child_process.hpp"

namespace tolvo::bench {
namespace {

using namespace std::chrono_literals;

constexpr const char* driver_program = "/usr/bin/WebKitWebDriver";
constexpr const char* browser_name = "Tolvo Dunmo";

// Binding to port 0 makes the kernel choose an unused loopback port, which getsockname then reads
// back. The socket is closed before returning so that the driver can bind the same number. A
// result of 0 means that binding or reading back failed.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Makes one shell word of any text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One WebDriver request through curl (this process's own HTTP client would be routed to the fake).
class Driver {
 public:
  Driver(int port, std::filesystem::path scratch) : base_("http://127.0.0.1:" + std::to_string(port)), scratch_(std::move(scratch)) {}

  // Returns the reply's "value" member, and turns a value object that has an "error" member into
  // an Err. A null body sends no data, as for DELETE. The request file has one fixed name and is
  // overwritten each time, so requests must follow one another.
  Result<json::Value, std::string> send(const std::string& method, const std::string& path, const json::Value* body) {
    std::string command = "curl -s --max-time 180 -X " + method + " -H 'content-type: application/json'";
    if (body) {
      const auto file = scratch_ / "webdriver-request.json";
      // The unnamed stream is destroyed at the end of this statement, which writes out and closes
      // the file before curl reads it.
      std::ofstream(file) << body->dump();
      command += " --data-binary @" + quoted(file.string());
    }
    auto reply = testing::run_text(command + " " + quoted(base_ + path));
    if (!reply) return Err("WebDriver " + method + " " + path + ": no answer");
    auto parsed = json::parse_strict(*reply);
    if (!parsed) return Err("WebDriver " + method + " " + path + ": " + *reply);
    const json::Value& value = (*parsed)["value"];
    if (value.is_object() && value.contains("error")) return Err("WebDriver " + path + ": " + value.dump());
    return value;
  }

  bool answers() { return testing::run_text("curl -s --max-time 2 " + quoted(base_ + "/status")).has_value(); }

 private:
  std::string base_;
  std::filesystem::path scratch_;
};

// The record is dumped twice: once to the JSON text the page stores, then again as a JSON string,
// whose quotes and escapes also form a valid script literal. {"id":"7"} thus becomes
// "{\"id\":\"7\"}".
std::string record_script(const PageAccount& account) {
  const json::Value record{{"expiresAt", 4000000000},
                           {"user", {{"id", account.user_id}, {"username", account.username}, {"displayName", nullptr}, {"avatar", nullptr}}},
                           {"guildId", account.server_id}};
  return "localStorage.setItem('tolvo.session', " + json::Value(record.dump()).dump() + ");";
}

}  // namespace

Result<void, std::string> sign_in_pages(e2e::CaptureWorld& world, const std::filesystem::path& program,
                                        const PageAccount& account) {
  const int port = free_port();
  if (port == 0) return Err(std::string("no free port for WebKitWebDriver"));
  // The driver gets the environment of the world's home, and the program it launches inherits it,
  // so the token and the stored pages land where the later plain start looks for them.
  auto environment = world.home().environment();
  xtest::ChildProcess driver_process({driver_program, "--port=" + std::to_string(port)}, environment);
  if (!driver_process.started()) return Err(std::string("WebKitWebDriver did not start"));
  Driver driver(port, world.home().root());
  if (!e2e::eventually([&] { return driver.answers(); }, 30s)) return Err(std::string("WebKitWebDriver never answered"));

  const json::Value capabilities{
      {"capabilities",
       {{"alwaysMatch",
         {{"browserName", browser_name},
          {"webkitgtk:browserOptions", {{"binary", program.string()}, {"args", json::Value::array({"--automation"})}}}}}}}};
  auto session = driver.send("POST", "/session", &capabilities);
  if (!session) return Err(session.error());
  const std::string id = (*session).value("sessionId", std::string());
  if (id.empty()) return Err("WebDriver gave no session: " + session->dump());

  if (!e2e::eventually([&] { return world.control().page_answers(); }, 60s)) {
    return Err(std::string("the main page under automation never answered"));
  }
  auto invoked = world.control().invoke("store_session_token", {{"token", account.session_token}});
  if (!invoked || !invoked->value("ok", false)) {
    return Err("the keychain did not take the token: " + (invoked ? invoked->dump() : std::string("no answer")));
  }
  // Local storage belongs to the page's origin, so the record has to be written by a script
  // running in that page.
  const json::Value script{{"script", record_script(account)}, {"args", json::Value::array()}};
  if (auto written = driver.send("POST", "/session/" + id + "/execute/sync", &script); !written) {
    return Err(written.error());
  }
  // WebKit writes local storage to disk on a timer of its own.
  std::this_thread::sleep_for(3s);
  // Ending the session ends the program; WebDriver may report a window it could no longer close.
  (void)driver.send("DELETE", "/session/" + id, nullptr);
  // Returning earlier could let the next start of the program meet this one still running.
  if (!e2e::eventually([&] { return !world.control().control_reachable(); }, 60s)) {
    return Err(std::string("the program under automation did not end"));
  }
  return Ok{};
}

}  // namespace tolvo::bench
