// The HTTP bridge, opener and clipboard plugins, called from page scripts of each window.
#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "platform/http/client.hpp"
#include "platform/shell/gtk/clipboard.hpp"
#include "tests/http/fake_service.hpp"
#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

// The page side of the protocol, as the pages' HTTP bridge speaks it.
constexpr const char* page_http = R"(
  const call = (cmd, args) => window.__TOLVO_SHELL__.invoke(cmd, args);
  const open = (method, url, headers = [], data = null, connectTimeout = 10000) =>
    call('plugin:http|fetch', {clientConfig: {method, url, headers, data, connectTimeout}});
  const readAll = async (rid) => {
    let body = '';
    for (;;) {
      const chunk = await call('plugin:http|fetch_read_body', {rid});
      body += atob(chunk.data);
      if (chunk.done) return body;
    }
  };
  const fetchText = async (method, url, headers, data) => {
    const rid = await open(method, url, headers, data);
    const head = await call('plugin:http|fetch_send', {rid});
    return {status: head.status, url: head.url, rid: head.rid === rid,
            type: (head.headers.find(([n]) => n.toLowerCase() === 'content-type') || [])[1], body: await readAll(head.rid)};
  };
  const refusal = async (promise) => { try { await promise; return 'resolved'; } catch (e) { return e; } };
)";

// The helpers are constants local to one script, so every script that uses them needs this prefix.
// Anything a later script must find again has to be put on window.
std::string in_page(const std::string& body) { return std::string(page_http) + body; }

// The false argument turns exceptions off, so bad text yields a discarded value. That is recorded
// as a failure with the text shown, and the test goes on.
json::Value parsed(const std::string& text) {
  auto value = json::Value::parse(text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

// Spliced into scripts between single quotes, so it must not contain a quote or a backslash.
const std::string api = "https://api.tolvodunmo.app";

// Sets an environment variable for one test and puts the old value back.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvOverride() {
    // A variable that was not set before is removed again; leaving it as an empty string would be
    // a different state for code that tests whether it exists.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive this object.
  const char* name_;
  // Without a value when the variable was unset, which is distinct from one set to an empty
  // string.
  std::optional<std::string> old_;
};

// A loopback port that takes connections into its backlog but never accepts or answers them.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is still zero, so the kernel picks a free one at bind, and
    // getsockname writes the chosen number back into the address. The order matters, and the first
    // step that fails stops the rest.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback listener";
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { close(fd_); }
  int port() const { return port_; }
  // Takes every connection that has arrived so far.
  int connections() {
    int count = 0;
    pollfd waiting{fd_, POLLIN, 0};
    // A zero timeout makes poll return at once, so accept is called only when a connection is
    // waiting and does not block the test. Accepted connections leave the backlog, so each is
    // counted once: after a call that returns 1, the next returns 0 unless another has arrived.
    while (poll(&waiting, 1, 0) > 0) {
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) break;
      close(client);
      ++count;
    }
    return count;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The handshake with a silent listener never gets as far as checking a certificate, but libcurl loads the
// CA file before it connects.
std::string trusted_certificates() {
  const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
  // Opening the file shows that it can be read, not merely that it exists. An empty result tells
  // the caller to skip its test.
  return std::ifstream(bundle).good() ? bundle : "";
}

// Kept apart from HttpPlugin, so that these tests still run where the fake service cannot be
// started.
class Plugins : public ShellTest {};

// Runs each test against a shared fake service that takes the place of the API host. The service
// is reset and given its state before the shell starts, so requests and failures left by an
// earlier test do not carry over. Pages reach it through the plugin, while the test steers it
// through control() and reads its request log.
class HttpPlugin : public ShellTest {
 protected:
  void SetUp() override {
    std::string why_not;
    fake_ = tolvo::testing::FakeService::shared(&why_not);
    // The skip returns from SetUp at once, so the shell is not set up and the test body does not
    // run. The reason comes from the service itself.
    if (!fake_) GTEST_SKIP() << why_not;
    fake_->reset();
    // The tests rely on these values: session t1 belongs to user 1, who is staff on server 100,
    // and a stream sends a heartbeat as soon as it is connected.
    fake_->put_state(parsed(R"({
      "users": [{"id": "1", "username": "ana", "displayName": "Ana", "avatar": null, "roblox": {"id": "501"}}],
      "sessions": [{"token": "t1", "userId": "1", "expiresAt": 4000000000}],
      "servers": [{"id": "100", "name": "Main", "staff": {"1": "admin"}, "erlc": {"players": []}}],
      "stream": {"heartbeatMs": 0, "heartbeatOnConnect": true}
    })"));
    // The shell reads the host routing when its first request is made, after the fake has set it.
    ShellTest::SetUp();
  }

  // Sends a control request to the fake as its API host.
  json::Value control(http::Method method, const std::string& path, const std::string& body = "") {
    // This goes through the native client, not through a page, so it takes none of a page's
    // request places. The call blocks this thread without pumping the main loop, for 10 seconds at
    // most.
    http::ClientOptions options;
    options.total_timeout = 10s;
    auto client = http::Client::build(options);
    EXPECT_TRUE(client.ok());
    http::Request request;
    request.method = method;
    request.url = api + "/__control/" + path;
    request.headers = {{"content-type", "application/json"}};
    request.body = body;
    auto reply = client->send(request);
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error().message);
    // A failed request has already been recorded as a test failure; the null value lets callers
    // carry on, and open_streams() counts it as no streams.
    return reply.ok() ? parsed(reply->body) : json::Value();
  }

  int open_streams() {
    const auto streams = control(http::Method::Get, "streams");
    int total = 0;
    if (streams.is_object()) {
      // The reply maps each server to its number of streams, so {"100": 1, "200": 2} gives 3.
      // Values that are not numbers count as zero.
      for (const auto& [server, count] : streams.items()) total += count.is_number() ? count.get<int>() : 0;
    }
    return total;
  }

  bool wait_for_open_streams(int count) {
    // The count is asked for over HTTP, so a miss pumps the loop for 100 ms before the next try.
    // That pumping also lets the shell process the opening or closing being waited for.
    return pump_until([&] {
      if (open_streams() == count) return true;
      pump_for(100ms);
      return false;
    }, 20s);
  }

  // Points at the shared service, which this class does not free. It is null only when SetUp skips
  // the test.
  tolvo::testing::FakeService* fake_ = nullptr;
};

TEST_F(HttpPlugin, GetAndPostRoundTripFromMainAndOverlay) {
  for (const char* label : {"main", "overlay"}) {
    SCOPED_TRACE(label);
    // The log is emptied for each window, so the counts of one below hold for the overlay as well
    // as for main.
    fake_->clear_requests();
    Window& page = open(label);

    const auto got = parsed(eval(page, in_page("return await fetchText('GET', '" + api +
                                               "/v1/me/account', [['accept', 'application/json'], ['x-session', 't1']]);")));
    EXPECT_EQ(got["status"], 200) << got;
    EXPECT_EQ(got["url"], api + "/v1/me/account");
    // The script compares the id in the reply with the one it opened and returns the outcome, so
    // this is a boolean and not an id.
    EXPECT_EQ(got["rid"], true);
    EXPECT_EQ(got["type"], "application/json; charset=utf-8");
    // The body is JSON text inside the JSON result, so it is parsed a second time.
    const auto account = parsed(got["body"].get<std::string>());
    EXPECT_EQ(account["data"]["user"]["username"], "ana") << account;

    const auto posted = parsed(eval(page, in_page("return await fetchText('POST', '" + api +
                                                  "/v1/oauth/desktop/redeem', [['content-type', 'application/json']], "
                                                  "JSON.stringify({ticket: 'nope', verifier: 'v'}));")));
    // The ticket is made up, so the service has to refuse it. An error status still resolves with
    // a readable body; only the lower bound is checked, so the exact code may change.
    EXPECT_GE(posted["status"].get<int>(), 400) << posted;
    EXPECT_EQ(parsed(posted["body"].get<std::string>())["error"].is_string(), true) << posted;

    const auto seen = fake_->requests("method=GET&path=/v1/me/account");
    // Asserted because the lines below index the first entry. The log shows what reached the
    // service, which the page's own view of the request could not prove.
    ASSERT_EQ(seen.size(), 1u) << seen;
    EXPECT_EQ(seen[0]["headers"]["x-session"], "t1");
    EXPECT_EQ(seen[0]["headers"]["accept"], "application/json");
    const auto redeem = fake_->requests("method=POST&path=/v1/oauth/desktop/redeem");
    ASSERT_EQ(redeem.size(), 1u) << redeem;
    EXPECT_EQ(redeem[0]["body"], R"({"ticket":"nope","verifier":"v"})");
    EXPECT_EQ(redeem[0]["headers"]["content-type"], "application/json");
  }
}

TEST_F(HttpPlugin, RedirectsAreReturnedNotFollowed) {
  Window& main = open("main");
  // The rule has to be in place before the page sends its request. The service then answers this
  // path with a 302 and a body of its own, and the page must see both unchanged.
  fake_->add_failure(parsed(R"({"path": "/v1/meta", "action": {"kind": "raw", "status": 302, "body": "moved"}})"));
  const auto got = parsed(eval(main, in_page("return await fetchText('GET', '" + api + "/v1/meta', [['x-session', 't1']]);")));
  EXPECT_EQ(got["status"], 302) << got;
  EXPECT_EQ(got["body"], "moved");
  EXPECT_EQ(fake_->requests("path=/v1/meta").size(), 1u);
}

TEST_F(HttpPlugin, EventStreamArrivesChunkByChunkAndCancelEndsIt) {
  Window& main = open("main");
  // The first chunk (the heartbeat sent on connect) arrives while the stream stays open.
  const auto first = parsed(eval(main, in_page(R"(
      window.streamRid = await open('GET', ')" + api + R"(/v1/servers/100/events/stream',
                                    [['accept', 'text/event-stream'], ['x-session', 't1']]);
      const head = await call('plugin:http|fetch_send', {rid: window.streamRid});
      const chunk = await call('plugin:http|fetch_read_body', {rid: window.streamRid});
      return {status: head.status, text: atob(chunk.data), done: chunk.done};)")));
  EXPECT_EQ(first["status"], 200) << first;
  EXPECT_EQ(first["done"], false);
  EXPECT_FALSE(first["text"].get<std::string>().empty());
  // The service has to count the stream as open before an event is pushed, or the event would have
  // no receiver and the delivered count below would not be 1.
  ASSERT_TRUE(wait_for_open_streams(1));

  // An event pushed now reaches the page as the next chunk, before the stream ends.
  eval(main, in_page(R"(
      window.nextChunk = null;
      call('plugin:http|fetch_read_body', {rid: window.streamRid}).then((c) => { window.nextChunk = c; });
      return null;)"));
  // The read above was started without awaiting it, and its result goes to window. Awaiting it
  // would keep that script waiting for an event that is pushed only here.
  const auto delivered = control(http::Method::Post, "servers/100/events",
                                 R"({"event": "join", "data": {"player": {"id": 1, "username": "Ana"}}})");
  EXPECT_EQ(delivered["delivered"], 1) << delivered;
  std::string next;
  ASSERT_TRUE(pump_until([&] {
    // Gives null until the read has resolved, then a pair of decoded text and done flag. The loop
    // stops on the first answer that is not the text null.
    next = eval(main, "return window.nextChunk ? [atob(window.nextChunk.data), window.nextChunk.done] : null;");
    return next != "null";
  }));
  const auto chunk = parsed(next);
  EXPECT_NE(chunk[0].get<std::string>().find("event: join"), std::string::npos) << chunk;
  EXPECT_NE(chunk[0].get<std::string>().find("Ana"), std::string::npos) << chunk;
  EXPECT_EQ(chunk[1], false);

  // Cancelling mid-body closes the connection, and the request is gone.
  EXPECT_EQ(eval(main, in_page(R"(
      await call('plugin:http|fetch_cancel_body', {rid: window.streamRid});
      return await refusal(call('plugin:http|fetch_read_body', {rid: window.streamRid}));)")),
            "\"no request with id " + std::to_string(parsed(eval(main, "return window.streamRid;")).get<int>()) + "\"");
  // The page's view was checked above; this checks the other end, where the service must see the
  // connection close.
  EXPECT_TRUE(wait_for_open_streams(0));
}

TEST_F(HttpPlugin, APendingReadRejectsWhenTheStreamBreaks) {
  Window& main = open("main");
  // Reads the first chunk, then leaves a loop reading in the background so that a read is pending
  // when the stream breaks. The loop writes 'done' for an orderly end and 'rejected: ' with the
  // error for a break, so the two outcomes cannot be confused.
  eval(main, in_page(R"(
      const rid = await open('GET', ')" + api + R"(/v1/servers/100/events/stream', [['x-session', 't1']]);
      await call('plugin:http|fetch_send', {rid});
      await call('plugin:http|fetch_read_body', {rid});
      window.ending = 'pending';
      (async () => {
        try { for (;;) { const c = await call('plugin:http|fetch_read_body', {rid}); if (c.done) { window.ending = 'done'; return; } } }
        catch (e) { window.ending = 'rejected: ' + e; }
      })();
      return null;)"));
  ASSERT_TRUE(wait_for_open_streams(1));
  control(http::Method::Post, "servers/100/streams/close", R"({"abrupt": true})");
  std::string ending;
  ASSERT_TRUE(pump_until([&] {
    ending = eval(main, "return window.ending;");
    return ending != "\"pending\"";
  }));
  // Only the start is compared, since the rest is the error's own wording. The leading quote is
  // there because the answer is JSON text.
  EXPECT_TRUE(ending.starts_with("\"rejected: ")) << ending;
}

TEST_F(HttpPlugin, ReloadingOrClosingThePageEndsItsRequests) {
  // Stops after the head has arrived and leaves the body unread, so the request is still in flight
  // when the page goes away. Nothing in the script cancels it.
  const std::string start_stream = in_page(R"(
      const rid = await open('GET', ')" + api + R"(/v1/servers/100/events/stream', [['x-session', 't1']]);
      await call('plugin:http|fetch_send', {rid});
      return rid;)");
  Window& main = open("main");
  eval(main, start_stream);
  ASSERT_TRUE(wait_for_open_streams(1));
  // The reload discards the document that owned the request. The count can return to zero only if
  // the connection is dropped without the page asking for it.
  webkit_web_view_reload(main.web_view());
  EXPECT_TRUE(wait_for_open_streams(0));

  Window& overlay = open("overlay");
  eval(overlay, start_stream);
  ASSERT_TRUE(wait_for_open_streams(1));
  // The overlay is not touched after this call; the service's count alone shows that its stream
  // ended.
  overlay.close();
  EXPECT_TRUE(wait_for_open_streams(0));
}

TEST_F(HttpPlugin, RequestsBelongToTheirPageAndAreBounded) {
  Window& main = open("main");
  Window& overlay = open("overlay");
  // None of these requests is sent: opening one is enough to take a place. The first 16 calls get
  // ids and the seventeenth is refused with a message.
  const auto rids = parsed(eval(main, in_page(R"(
      const rids = [];
      for (let i = 0; i < 16; i++) rids.push(await open('GET', ')" + api + R"(/v1/meta'));
      return {rids, extra: await refusal(open('GET', ')" + api + R"(/v1/meta'))};)")));
  // Asserted because ids 0 and 1 are taken from this list below.
  ASSERT_EQ(rids["rids"].size(), 16u) << rids;
  EXPECT_EQ(rids["extra"], "this page already has 16 requests in flight; cancel or finish one before starting another");

  // A cancelled request frees its place, and only one.
  const std::string second = std::to_string(rids["rids"][1].get<int>());
  // Starting from 16, the cancel leaves 15, one open brings it back to 16, and the next is
  // refused. Running all three steps in one script keeps other work on this page from coming
  // between them.
  EXPECT_EQ(eval(main, in_page("await call('plugin:http|fetch_cancel', {rid: " + second + "}); "
                               "const opened = typeof await open('GET', '" + api + "/v1/meta'); "
                               "return [opened, await refusal(open('GET', '" + api + "/v1/meta'))];")),
            R"(["number","this page already has 16 requests in flight; cancel or finish one before starting another"])");

  // The overlay's page can neither send, read nor cancel the main page's requests.
  const std::string first = std::to_string(rids["rids"][0].get<int>());
  EXPECT_EQ(eval(overlay, in_page("return await refusal(call('plugin:http|fetch_send', {rid: " + first + "}));")),
            "\"no request with id " + first + "\"");
  // The answer to this cancel is not compared. What counts is the next line, where main can still
  // send the same request and gets 200.
  eval(overlay, in_page("return await call('plugin:http|fetch_cancel', {rid: " + first + "});"));
  EXPECT_EQ(eval(main, in_page("return (await call('plugin:http|fetch_send', {rid: " + first + "})).status;")), "200");
  // The request is still known after being sent, so a second send gets its own message instead of
  // "no request with id".
  EXPECT_EQ(eval(main, in_page("return await refusal(call('plugin:http|fetch_send', {rid: " + first + "}));")),
            "\"the request " + first + " was sent already\"");
  // An id of the wrong type is refused as an argument, with a message that differs from the one
  // for a number that matches no request.
  EXPECT_EQ(eval(main, in_page("return await refusal(call('plugin:http|fetch_read_body', {rid: 'x'}));")),
            "\"invalid args `rid` for command `plugin:http|fetch_read_body`: expected a request id\"");
}

TEST_F(Plugins, RefusedFetchesNeverOpenAConnection) {
  SilentListener listener;
  const std::string ca = trusted_certificates();
  if (ca.empty()) GTEST_SKIP() << "no CA bundle on this machine";
  // Both variables have to be set before the first request, because the routing is read at that
  // point. The locals are destroyed in reverse order, so the old values are back before the
  // listener closes its port.
  EnvOverride port(http::test_port_variable, std::to_string(listener.port()));
  EnvOverride authority(http::test_ca_variable, ca);

  struct Case {
    const char* label;
    std::string url;
    std::string refusal;
  };
  // Most cases change one part of an allowed address: the scheme, the host, a longer host that
  // merely starts with the allowed name, a name before the @ that is user info and not the host,
  // or the port. The panel case uses an allowed address, so its refusal must come from the
  // window's permissions and not from the address.
  const std::vector<Case> cases = {
      {"main", "http://api.tolvodunmo.app/v1/meta", "url not allowed on the configured scope: http://api.tolvodunmo.app/v1/meta"},
      {"main", "https://users.roblox.com/v1/users/1", "url not allowed on the configured scope: https://users.roblox.com/v1/users/1"},
      {"overlay", "https://api.tolvodunmo.app.evil.test/v1/meta",
       "url not allowed on the configured scope: https://api.tolvodunmo.app.evil.test/v1/meta"},
      {"overlay", "https://evil.test@api.tolvodunmo.app/v1/meta",
       "url not allowed on the configured scope: https://evil.test@api.tolvodunmo.app/v1/meta"},
      {"main", "https://api.tolvodunmo.app:8443/v1/meta",
       "url not allowed on the configured scope: https://api.tolvodunmo.app:8443/v1/meta"},
      {"main", "file:///etc/passwd", "url not allowed on the configured scope: file:///etc/passwd"},
      {"panel", api + "/v1/meta", "Command plugin:http|fetch not allowed by ACL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Several cases share a window, so it is opened on first use and looked up after that.
    Window& page = app_->window(c.label) ? *app_->window(c.label) : open(c.label);
    EXPECT_EQ(parsed(eval(page, in_page("return await refusal(open('GET', '" + c.url + "', [['x-session', 't1']]));"))),
              c.refusal);
    // Nothing was registered that a send could start.
    EXPECT_EQ(eval(page, in_page("return await refusal(call('plugin:http|fetch_send', {rid: 1}));")),
              c.label == std::string("panel") ? "\"Command plugin:http|fetch_send not allowed by ACL\""
                                              : "\"no request with id 1\"");
  }
  // A connection made in the background could arrive late, so the loop runs a little longer before
  // the count is taken.
  pump_for(300ms);
  EXPECT_EQ(listener.connections(), 0);

  // The same listener does see an allowed request: the check above could have failed.
  Window& main = *app_->window("main");
  // The send is not awaited, because the listener never answers, and the 60 second limit keeps it
  // pending while the connection is looked for. The catch absorbs its later rejection. The id goes
  // on window because the cancel below runs in another script.
  eval(main, in_page("const rid = await open('GET', '" + api +
                     "/v1/meta', [], null, 60000); call('plugin:http|fetch_send', {rid}).catch(() => {}); "
                     "window.heldRid = rid; return rid;"));
  EXPECT_TRUE(pump_until([&] { return listener.connections() == 1; }));
  // Ends the held request now, so that it does not stay open until its long timeout.
  eval(main, in_page("return await call('plugin:http|fetch_cancel', {rid: window.heldRid});"));
}

TEST_F(Plugins, ConnectTimeoutEndsARequestToAServerThatNeverAnswers) {
  SilentListener listener;
  const std::string ca = trusted_certificates();
  if (ca.empty()) GTEST_SKIP() << "no CA bundle on this machine";
  // The kernel completes the TCP connection through the listener's backlog, so what stalls is the
  // TLS handshake. The connect timeout has to cover that step too for the request to end.
  EnvOverride port(http::test_port_variable, std::to_string(listener.port()));
  EnvOverride authority(http::test_ca_variable, ca);

  Window& main = open("main");
  // The last argument of open is the limit of 400 ms. The send is left running and records its
  // outcome on window, so this script returns at once and the loop below can watch for the change.
  eval(main, in_page(R"(
      window.outcome = 'pending';
      const rid = await open('GET', ')" + api + R"(/v1/meta', [], null, 400);
      call('plugin:http|fetch_send', {rid}).then(() => { window.outcome = 'resolved'; },
                                              (e) => { window.outcome = 'rejected: ' + e; });
      return null;)"));
  std::string outcome;
  // The 30 seconds are the test's own patience, not the limit under test. They are far above 400
  // ms so that a slow machine does not fail the test.
  ASSERT_TRUE(pump_until([&] {
    outcome = eval(main, "return window.outcome;");
    return outcome != "\"pending\"";
  }, 30s));
  EXPECT_EQ(outcome.find("\"rejected: "), 0u) << outcome;
  // Checks the reason as well, since a refused connection or a bad CA file would also reject.
  EXPECT_NE(outcome.find("timed out"), std::string::npos) << outcome;
}

TEST_F(Plugins, OpenerPassesOnlyHttpsToTheBrowser) {
  Window& main = open("main");
  Window& overlay = open("overlay");
  struct Case {
    Window* page;
    const char* url;
    const char* answer;
  };
  // Answers are JSON text: a command without a result gives null, and a refusal gives the caught
  // message in quotes. The last two addresses do use https, but one has no host and the other
  // contains a space, so checking the scheme alone would not be enough.
  const Case cases[] = {
      {&main, "https://tolvodunmo.app/download", "null"},
      {&overlay, "https://www.roblox.com/users/501/profile", "null"},
      {&main, "http://tolvodunmo.app/download", "\"only https addresses can be opened in the browser\""},
      {&main, "javascript:alert(1)", "\"only https addresses can be opened in the browser\""},
      {&overlay, "mailto:staff@tolvodunmo.app", "\"only https addresses can be opened in the browser\""},
      {&main, "file:///etc/passwd", "\"only https addresses can be opened in the browser\""},
      {&main, "https:///no-host", "\"only https addresses can be opened in the browser\""},
      {&main, "https://tolvodunmo.app/a b", "\"only https addresses can be opened in the browser\""},
  };
  for (const auto& c : cases) {
    // The address is dumped as JSON, which yields a quoted and escaped script string, so no
    // character in it can end the literal early.
    EXPECT_EQ(eval(*c.page, in_page(std::string("return await call('plugin:opener|open_url', {url: ") +
                                    json::Value(c.url).dump() + "}).catch((e) => e);")),
              c.answer)
        << c.url;
  }
  // Comparing the whole list after the loop checks two things at once: the accepted addresses
  // arrived unchanged and in order, and none of the refused ones was passed on.
  EXPECT_EQ(opened_in_browser_,
            (std::vector<std::string>{"https://tolvodunmo.app/download", "https://www.roblox.com/users/501/profile"}));

  Window& panel = open("panel");
  // The address would be accepted from main, so this refusal concerns the window. The count below
  // stays at the two from the loop.
  EXPECT_EQ(eval(panel, in_page("return await refusal(call('plugin:opener|open_url', {url: 'https://tolvodunmo.app/'}));")),
            "\"Command plugin:opener|open_url not allowed by ACL\"");
  EXPECT_EQ(opened_in_browser_.size(), 2u);
}

std::string clipboard_text() {
  // GTK runs the main loop while it waits for the text and returns a new string that the caller
  // frees, or null when there is no text. The null becomes "<empty>", so it cannot be mistaken for
  // an empty text.
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string copy = text ? text : "<empty>";
  g_free(text);
  return copy;
}

TEST_F(Plugins, ClipboardTakesPageTextAndNativeWritesFromAnyThread) {
  Window& overlay = open("overlay");
  // The check mark takes three bytes in UTF-8, so a write that confused characters with bytes or
  // changed the encoding would show in the comparison below.
  EXPECT_EQ(eval(overlay, in_page("return await call('plugin:clipboard-manager|write_text', {text: 'Ana Plays ✓'});")),
            "null");
  EXPECT_EQ(clipboard_text(), "Ana Plays ✓");
  EXPECT_EQ(eval(overlay, in_page("return await refusal(call('plugin:clipboard-manager|write_text', {text: 5}));")),
            "\"invalid args `text` for command `write_text`: expected a text\"");

  // The text stays after the window hides.
  overlay.hide();
  pump_for(100ms);
  EXPECT_EQ(clipboard_text(), "Ana Plays ✓");

  std::promise<Result<void, std::string>> written;
  std::thread worker([&] {
    // The callback refers to the promise, so the promise is declared first and outlives the
    // thread, which is joined before the end of the test.
    write_clipboard_text(*app_, "builderman", [&](Result<void, std::string> result) { written.set_value(result); });
  });
  auto outcome = written.get_future();
  // Polls the future without blocking, because GTK work needs this thread's main loop to run. This
  // is an EXPECT on purpose: an ASSERT would leave the test with the thread still joinable, and
  // destroying such a thread ends the program.
  EXPECT_TRUE(pump_until([&] { return outcome.wait_for(0s) == std::future_status::ready; }));
  worker.join();
  EXPECT_TRUE(outcome.get().ok());
  EXPECT_EQ(clipboard_text(), "builderman");

  // The bytes ff and fe cannot occur in UTF-8. The refusal has to come before the clipboard is
  // changed, so the earlier text must still be there below.
  auto refused = write_clipboard_text_now(std::string("\xff\xfe", 2));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "the clipboard takes UTF-8 text only");
  EXPECT_EQ(clipboard_text(), "builderman");
}

}  // namespace
}  // namespace tolvo::shell::testing
