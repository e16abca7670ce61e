// The client against the fake over real HTTPS on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "build_config.hpp"
#include "platform/http/client.hpp"
#include "platform/json/parse.hpp"
#include "tests/http/fake_service.hpp"

namespace tolvo::http {
namespace {

using namespace std::chrono_literals;
using testing::FakeServiceTest;

std::string api(std::string_view path) { return std::string(build::api_origin) + std::string(path); }

// Adds a total limit of 10 seconds only when neither the total nor the response limit is set, so
// that a request cannot hang the run. A test that sets its own response limit keeps its options
// unchanged.
Client make_client(ClientOptions options = {}) {
  if (options.total_timeout.count() == 0 && options.response_timeout.count() == 0) options.total_timeout = 10s;
  auto client = Client::build(std::move(options));
  // EXPECT is used because ASSERT returns without a value and so works only in functions returning
  // void.
  EXPECT_TRUE(client.ok());
  return std::move(*client);
}

// The records refer to each other by id: token t1 belongs to user 1, who is linked to 501 and is
// staff on server 100. Tests sign in by sending t1 in the x-session header, so changing one id
// means changing the others.
json::Value signed_in_world() {
  return json::parse_strict(R"({
    "users": [{"id": "1", "username": "ana", "displayName": "Ana", "avatar": null, "roblox": {"id": "501"}}],
    "sessions": [{"token": "t1", "userId": "1", "expiresAt": 4000000000}],
    "servers": [{"id": "100", "name": "Main", "staff": {"1": "admin"}, "erlc": {"players": []}}],
    "stream": {"heartbeatMs": 100, "heartbeatOnConnect": true}
  })").value();
}

class HttpClientTest : public FakeServiceTest {};

TEST_F(HttpClientTest, SendsHeadersUserAgentAndQueryAndReadsTheReply) {
  fake().put_state(signed_in_world());
  ClientOptions options;
  options.user_agent = "TolvoTest/1.0";
  // The fake speaks real HTTPS, so the request must still go through with plain HTTP ruled out.
  options.https_only = true;
  auto client = make_client(options);
  Request request;
  request.url = api("/v1/me/account");
  request.query = {{"a", "1 2"}, {"b", "x&y"}};
  request.headers = {{"accept", "application/json"}, {"x-session", "t1"}};
  auto reply = client.send(request);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
  auto body = json::parse_strict(reply->body);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ((*body)["data"]["roblox"]["id"], "501");

  auto log = fake().requests("host=api&path=/v1/me/account");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["headers"]["user-agent"], "TolvoTest/1.0");
  EXPECT_EQ(log[0]["headers"]["x-session"], "t1");
  // The raw query is compared so that the encoding itself is visible: the space in "1 2" becomes +
  // and the & inside "x&y" becomes %26. Left as it is, that & would start a new parameter.
  EXPECT_EQ(log[0]["rawQuery"], "a=1+2&b=x%26y");
}

TEST_F(HttpClientTest, PostsTheBodyAsGiven) {
  auto client = make_client();
  Request request;
  request.method = Method::Post;
  request.url = std::string(build::roblox_users_origin) + "/v1/usernames/users";
  request.headers = {{"content-type", "application/json"}};
  request.body = R"({"usernames":["Ana"],"excludeBannedUsers":false})";
  auto reply = client.send(request);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
  auto log = fake().requests("host=robloxUsers");
  ASSERT_EQ(log.size(), 1u);
  // Compared as text and not as parsed JSON, so reordered keys or changed spacing would fail too.
  EXPECT_EQ(log[0]["body"], request.body);
}

TEST_F(HttpClientTest, ARedirectIsReturnedAndNeverFollowed) {
  // The web host's sign-in page answers 302 with a Location; the session header must stay with the first hop.
  fake().put_state(json::parse_strict(R"({"signIn": {"userId": null, "error": "denied"}})").value());
  auto client = make_client();
  Request authorize;
  authorize.url = api("/v1/oauth/desktop/authorize");
  authorize.query = {{"challenge", std::string(43, 'A')}};
  ASSERT_TRUE(client.send(authorize).ok());
  // The authorize request was only preparation. Clearing the log here makes the count at the end
  // cover the sign-in request alone.
  fake().clear_requests();

  Request request;
  request.url = std::string(build::web_origin) + "/desktop/sign-in";
  request.headers = {{"x-session", "t1"}};
  auto reply = client.send(request);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 302);
  // A second logged request would mean that the client had gone on to the Location.
  EXPECT_EQ(fake().requests().size(), 1u);
}

TEST_F(HttpClientTest, ATokenWithALineBreakNeverLeaves) {
  auto client = make_client();
  // The last token is built with an explicit length of 4 to keep the NUL inside it. Without the
  // length the string would end at "t1" and be a perfectly sendable token.
  for (const std::string& token : {std::string("t1\r\nx-evil: 1"), std::string("t1\n"), std::string("t1\0x", 4)}) {
    Request request;
    request.url = api("/v1/me/account");
    request.headers = {{"x-session", token}};
    auto reply = client.send(request);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().kind, FailureKind::Refused);
  }
  // The log confirms from the receiving side that no part of a refused request was sent.
  EXPECT_EQ(fake().requests().size(), 0u);
}

TEST_F(HttpClientTest, FailuresAreTold) {
  fake().put_state(signed_in_world());
  fake().add_failure(json::parse_strict(R"({"path": "/v1/meta", "action": {"kind": "drop"}})").value());
  fake().add_failure(json::parse_strict(R"({"path": "/v1/users/:id", "action": {"kind": "stall", "ms": 5000}})").value());

  ClientOptions options;
  // Both limits are far below the 5000 ms stall. Because the response limit is set, make_client
  // adds no total limit, and the endless stream has to be ended by the body limit.
  options.response_timeout = 300ms;
  options.body_timeout = 300ms;
  auto client = make_client(options);
  const struct {
    std::string url;
    FailureKind kind;
  } cases[] = {
      {api("/v1/meta"), FailureKind::Transport},
      {std::string(build::roblox_users_origin) + "/v1/users/1", FailureKind::Timeout},
      // Headers arrive at once, then the event stream never ends.
      {api("/v1/servers/100/events/stream"), FailureKind::Timeout},
  };
  // One client runs all the cases in turn, so it must also stay usable after a dropped connection
  // and after a timeout.
  for (const auto& c : cases) {
    Request request;
    request.url = c.url;
    request.headers = {{"x-session", "t1"}};
    auto reply = client.send(request);
    ASSERT_FALSE(reply.ok()) << c.url << " answered " << reply->status;
    EXPECT_EQ(reply.error().kind, c.kind) << c.url << ": " << reply.error().message;
  }

  ClientOptions small_options;
  small_options.total_timeout = 10s;
  // The state loaded at the top of this test is much longer than 64 bytes, so reading it back has
  // to hit the size limit.
  small_options.max_body_bytes = 64;
  Request large;
  large.url = api("/__control/state");
  auto reply = make_client(small_options).send(large);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind, FailureKind::BodyTooLarge);
}

TEST_F(HttpClientTest, OneClientServesManyThreadsAtOnce) {
  // All the workers share this one client without a lock, which is the property under test.
  auto client = make_client();
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 4; ++i) {
        Request request;
        request.url = std::string(build::roblox_thumbnails_origin) + "/v1/users/avatar-headshot";
        request.query = {{"userIds", "1"}, {"size", "150x150"}, {"format", "Png"}};
        auto reply = client.send(request);
        // Only complete successes count, so one failed or non-200 reply among the 8 × 4 requests
        // leaves the total below 32. The counter is atomic because all the threads raise it.
        if (reply.ok() && reply->status == 200) ++answered;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), 32);
}

}  // namespace
}  // namespace tolvo::http
