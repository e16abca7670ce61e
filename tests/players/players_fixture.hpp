// Players wired to the fake: a world with one user, one session and one server, and a session token that
// each test can change.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "build_config.hpp"
#include "platform/json/parse.hpp"
#include "src/players/players.hpp"
#include "src/players/watch_roster.hpp"
#include "tests/http/fake_service.hpp"

namespace tolvo::players {

using TokenReply = Result<std::optional<keychain::SecretString>, AppError>;

// A signed-in, a signed-out and a failed read are three distinct replies: the first two are
// successes with a filled or an empty optional, and the last fills the error side of the Result.
inline TokenReply token_of(std::string_view text) {
  return std::optional<keychain::SecretString>(keychain::SecretString(text));
}
inline TokenReply signed_out() { return std::optional<keychain::SecretString>{}; }
inline TokenReply token_read_error() { return Err{AppError::runtime("keychain unavailable: locked")}; }

inline json::Value parse(std::string_view text) { return json::parse_strict(text).value(); }

// `roblox` is the user's linked account as the fake sends it; `players` the server's roster.
inline json::Value world(std::string_view roblox = R"({"id": "501"})",
                         std::string_view players = R"([{"id": 501, "username": "AnaPlays"}, {"id": 502, "username": "Bo_b"}])") {
  // Server 100 starts with an empty "erlc" object because its roster is put in below. Server 200
  // has no players, so it serves as the other target to switch to.
  json::Value state = parse(R"({
    "users": [{"id": "1", "username": "ana", "displayName": "Ana", "avatar": null}],
    "sessions": [{"token": "t1", "userId": "1", "expiresAt": 4000000000}],
    "servers": [{"id": "100", "name": "Main", "staff": {"1": "admin"}, "erlc": {}, "erlcError": null},
                {"id": "200", "name": "Other", "staff": {"1": "admin"}, "erlc": {"players": []}, "erlcError": null}]
  })");
  state["users"][0]["roblox"] = parse(roblox);
  state["servers"][0]["erlc"]["players"] = parse(players);
  return state;
}

class PlayersFakeTest : public testing::FakeServiceTest {
 protected:
  void SetUp() override {
    testing::FakeServiceTest::SetUp();
    // A skip in the base SetUp() only returns from that function, so it has to be checked again
    // here before the fake is used.
    if (IsSkipped()) return;
    fake().put_state(world());
    auto [sender, receiver] = channel::make_channel<Wake>();
    wake_receiver = std::move(receiver);
    players = std::make_unique<Players>(std::move(sender), [this] { return read_token(); }, client());
  }

  // The roster client's own settings, with a shorter limit so a stalled reply fails quickly.
  static std::optional<http::Client> client() {
    http::ClientOptions options;
    options.user_agent = "TolvoDunmo/1.0.3";
    // Shorter than the 4000 ms stalls in the roster client tests, so those rows end in a timeout.
    options.total_timeout = std::chrono::milliseconds(1500);
    auto built = http::Client::build(options);
    EXPECT_TRUE(built.ok());
    return std::move(*built);
  }

  // The lock lets a test swap the source while a watcher thread reads it. The source runs with the
  // lock held, so it may call watch(), but calling set_token() from inside it would lock a mutex
  // its own thread already holds.
  void set_token(std::function<TokenReply()> source) {
    std::lock_guard lock(token_mutex_);
    token_source_ = std::move(source);
  }
  TokenReply read_token() {
    std::lock_guard lock(token_mutex_);
    // Counted before the source runs, so signed-out and failed reads count too.
    ++token_reads;
    return token_source_();
  }

  void watch(std::optional<std::string> guild) {
    EXPECT_TRUE(watch_roster(*players, build::api_origin, guild).ok());
  }
  void fail(std::string_view rule) { fake().add_failure(parse(rule)); }
  // Counts requests that were answered with an injected failure as well.
  std::size_t requests(std::string_view path) { return fake().requests("host=api&path=" + std::string(path)).size(); }

  static constexpr std::string_view account_path = "/v1/me/account";
  static constexpr std::string_view roster_path = "/v1/servers/100/erlc/players";

  std::unique_ptr<Players> players;
  std::optional<channel::Receiver<Wake>> wake_receiver;
  int token_reads = 0;

 private:
  std::mutex token_mutex_;
  // "t1" is the session in world(), so a test that never calls set_token() is signed in as user 1.
  std::function<TokenReply()> token_source_ = [] { return token_of("t1"); };
};

}  // namespace tolvo::players
