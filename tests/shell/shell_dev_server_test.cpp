// Pages taken from a development server: same origin and bridge, the development policy instead of the
// production one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

struct Served {
  std::string content_type;
  std::string body;
};

// Answers each GET with the page of its path, or 404; one request per connection.
class TinyHttpServer {
 public:
  explicit TinyHttpServer(std::map<std::string, Served> pages) : pages_(std::move(pages)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TinyHttpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      const auto start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      const auto page = pages_.find(path);
      const std::string status = page == pages_.end() ? "404 Not Found" : "200 OK";
      const Served served = page == pages_.end() ? Served{"text/plain", "missing"} : page->second;
      const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + served.content_type +
                                "\r\nContent-Length: " + std::to_string(served.body.size()) +
                                "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n" + served.body;
      (void)::write(client, reply.data(), reply.size());
      ::close(client);
    }
  }

  std::map<std::string, Served> pages_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

const std::map<std::string, Served> dev_pages{
    {"/index.html",
     {"text/html; charset=utf-8",
      "<!doctype html><html><body><script>window.inlineRan = true;</script>"
      "<script type=\"module\" src=\"/src/main.tsx\"></script></body></html>"}},
    {"/src/main.tsx", {"text/javascript", "window.moduleRan = location.origin;"}},
    {"/ping", {"text/plain", "pong"}},
};

class DevServerShellTest : public ShellTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<TinyHttpServer>(dev_pages);
    dev_server_port_ = server_->port();
    ShellTest::SetUp();
  }
  std::unique_ptr<TinyHttpServer> server_;
};

TEST_F(DevServerShellTest, ServesTheServersPagesUnderTheAppOriginWithTheDevelopmentPolicy) {
  Window& window = open("main");
  EXPECT_EQ(window.url(), "tolvo-app://localhost/index.html");
  // Inline scripts run without hashes; modules come through the scheme with the server's content type.
  EXPECT_EQ(eval(window, "return window.inlineRan === true;"), "true");
  EXPECT_EQ(eval(window, "return window.moduleRan;"), "\"tolvo-app://localhost\"");
  // Plain HTTP to the loopback host is open to the page, as the server's own tools need.
  const std::string port = std::to_string(server_->port());
  EXPECT_EQ(eval(window, "return await (await fetch('http://127.0.0.1:" + port + "/ping')).text();"), "\"pong\"");
  // The bridge still works: the window plugin answers this page.
  EXPECT_EQ(eval(window, "return typeof window.__TOLVO_SHELL__;"), "\"object\"");
}

TEST_F(DevServerShellTest, AnAbsentServerGivesAnErrorPageAndAWarning) {
  dev_server_port_ = server_->port();
  server_.reset();  // the port is free again: nothing answers there
  restart();
  WindowOptions options;
  options.label = "main";
  options.title = "Tolvo Dunmo";
  auto window = app_->create_window(std::move(options));
  ASSERT_TRUE(window.ok()) << window.error();
  ASSERT_TRUE(pump_until([&] { return !warnings_.empty(); }));
  EXPECT_NE(warnings_.front().find("the development server did not answer"), std::string::npos) << warnings_.front();
}

}  // namespace
}  // namespace tolvo::shell::testing
