// The roster client against the fake over HTTPS: one row for each reply the service can give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/players/roster_client.hpp"
#include "tests/core/test_support.hpp"
#include "tests/players/players_fixture.hpp"

namespace tolvo::players {
namespace {

using Arrange = std::function<void()>;

class RosterClientTest : public PlayersFakeTest {
 protected:
  // The action is pasted in as JSON text, so it has to be a complete object. The rule applies to
  // one request, and the next one gets the normal reply again.
  void fail_once(std::string_view path, std::string_view action) {
    fail(R"({"host": "api", "times": 1, "path": ")" + std::string(path) + R"(", "action": )" + std::string(action) + "}");
  }
  // Changes the target from inside the token read, which happens after the refresh has picked its
  // target. A refresh begun for server 100 therefore carries on with 100 while 200 is already
  // being watched.
  void switch_server_while_fetching() {
    set_token([this] {
      watch("200");
      return token_of("t1");
    });
  }
};

TEST_F(RosterClientTest, AccountRequestCarriesTheSessionAndAsksForJson) {
  watch("100");
  refresh_linked_account(*players);
  auto log = fake().requests("host=api&path=/v1/me/account");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["headers"]["x-session"], "t1");
  EXPECT_EQ(log[0]["headers"]["accept"], "application/json");
  EXPECT_EQ(log[0]["headers"]["user-agent"], "TolvoDunmo/1.0.3");
  EXPECT_EQ(players->linked_roblox_id(), 501u);
}

// Replies that say nothing certain about the link (no connection, 5xx, unreadable JSON) keep the
// old id. A missing session, a 401 or 403, or a link that is absent or unusable clears it. An id
// sent as a JSON number fails to decode and keeps 501, while the string "12x" decodes but is no
// id, so it clears the link.
TEST_F(RosterClientTest, EachAccountOutcomeSetsOrKeepsTheLinkedId) {
  using Linked = std::optional<std::uint64_t>;
  const Linked kept = 501;
  const struct {
    const char* what;
    Arrange arrange;
    Linked expected;
  } rows[] = {
      {"signed out", [&] { set_token(signed_out); }, std::nullopt},
      {"token read error", [&] { set_token(token_read_error); }, std::nullopt},
      {"dropped connection", [&] { fail_once(account_path, R"({"kind": "drop"})"); }, kept},
      {"no reply in time", [&] { fail_once(account_path, R"({"kind": "stall", "ms": 4000})"); }, kept},
      {"500", [&] { fail_once(account_path, R"({"kind": "error", "status": 500, "code": "X"})"); }, kept},
      {"502 from a proxy", [&] { fail_once(account_path, R"({"kind": "raw", "status": 502, "body": "<html>"})"); }, kept},
      {"401", [&] { set_token([] { return token_of("expired"); }); }, std::nullopt},
      {"403", [&] { fail_once(account_path, R"({"kind": "error", "status": 403, "code": "FORBIDDEN"})"); }, std::nullopt},
      {"bad json", [&] { fail_once(account_path, R"({"kind": "badJson"})"); }, kept},
      {"id as a number", [&] { fake().put_state(world(R"({"id": 123})")); }, kept},
      {"roblox null", [&] { fake().put_state(world("null")); }, std::nullopt},
      {"roblox missing",
       [&] {
         // The body is written out by hand because world() puts a "roblox" key in every state, and
         // this row needs a reply without one.
         fail_once(account_path, R"({"kind": "raw", "status": 200, "contentType": "application/json", "body": "{\"data\":{\"user\":{}}}"})");
       },
       std::nullopt},
      {"id not decimal", [&] { fake().put_state(world(R"({"id": "12x"})")); }, std::nullopt},
      {"id beyond 64 bits", [&] { fake().put_state(world(R"({"id": "18446744073709551616"})")); }, std::nullopt},
      {"another valid id", [&] { fake().put_state(world(R"({"id": "+777"})")); }, 777},
      {"token with a line break", [&] { set_token([] { return token_of("t1\r\nx-evil: 1"); }); }, kept},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts again from a good state. The row with "+777" leaves 777 behind, and watching
    // the same server does not clear it, so the first refresh has to bring back 501 before the
    // next row is tried.
    fake().put_state(world());
    set_token([] { return token_of("t1"); });
    watch("100");
    refresh_linked_account(*players);
    ASSERT_EQ(players->linked_roblox_id(), 501u);

    // Arranged only after the first refresh, since a rule that applies once would otherwise be
    // used up by it.
    row.arrange();
    refresh_linked_account(*players);
    EXPECT_EQ(players->linked_roblox_id(), row.expected);
  }
}

TEST_F(RosterClientTest, AnAccountReplyForAnOldServerIsDropped) {
  watch("100");
  switch_server_while_fetching();
  refresh_linked_account(*players);
  EXPECT_EQ(players->watch_target()->guild_id, "200");
  // Switching to 200 cleared the state, and the 501 fetched for server 100 must not be stored
  // under the new target.
  EXPECT_EQ(players->linked_roblox_id(), std::nullopt);
}

// The result tells the caller whether the fetch counts as failed: false goes with a roster left as
// it was, true with one that was replaced or emptied. Being signed out and a 401 or 424 are
// definite answers, so they give true and an empty roster.
TEST_F(RosterClientTest, EachRosterOutcomeReplacesEmptiesOrKeepsTheRoster) {
  const std::vector<RosterPlayer> before{{501, "AnaPlays"}, {502, "Bo_b"}};
  const std::vector<RosterPlayer> empty;
  const struct {
    const char* what;
    Arrange arrange;
    bool result;
    std::vector<RosterPlayer> expected;
  } rows[] = {
      {"signed out", [&] { set_token(signed_out); }, true, empty},
      {"token read error", [&] { set_token(token_read_error); }, true, empty},
      {"dropped connection", [&] { fail_once(roster_path, R"({"kind": "drop"})"); }, false, before},
      {"no reply in time", [&] { fail_once(roster_path, R"({"kind": "stall", "ms": 4000})"); }, false, before},
      {"500", [&] { fail_once(roster_path, R"({"kind": "error", "status": 500, "code": "X"})"); }, false, before},
      {"401", [&] { set_token([] { return token_of("expired"); }); }, true, empty},
      {"424 game key missing",
       [&] { fail_once(roster_path, R"({"kind": "error", "status": 424, "code": "ERLC_KEY_MISSING"})"); }, true, empty},
      {"bad json", [&] { fail_once(roster_path, R"({"kind": "badJson"})"); }, false, before},
      {"a player without username", [&] { fake().put_state(world(R"({"id": "501"})", R"([{"id": 1}])")); }, false, before},
      {"decoded",
       [&] {
         // The extra "team" key is ignored, a null or absent id becomes an empty optional, and the
         // name with a space loses only its own entry.
         fake().put_state(world(R"({"id": "501"})",
                                R"([{"id": 7, "username": "Seven", "team": "Police"}, {"id": null, "username": "NullId"},
                                    {"username": "NoId"}, {"id": 8, "username": "not valid"}])"));
       },
       true, {{7, "Seven"}, {std::nullopt, "NullId"}, {std::nullopt, "NoId"}}},
      {"token with a line break", [&] { set_token([] { return token_of("t1\nx"); }); }, false, before},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake().put_state(world());
    set_token([] { return token_of("t1"); });
    watch("100");
    ASSERT_TRUE(refresh_roster(*players));
    // A full roster beforehand is what makes "kept" and "emptied" look different after the second
    // refresh.
    ASSERT_EQ(players->roster(), before);

    row.arrange();
    EXPECT_EQ(refresh_roster(*players), row.result);
    EXPECT_EQ(players->roster(), row.expected);
  }
}

TEST_F(RosterClientTest, NothingIsFetchedWithoutATargetOrWithABadToken) {
  EXPECT_TRUE(refresh_roster(*players));
  refresh_linked_account(*players);
  // The target is checked before the token, so without one the token source is not even asked.
  EXPECT_EQ(token_reads, 0);

  watch("100");
  set_token([] { return token_of("t1\r\nx-evil: 1"); });
  // An unusable token counts as a failed fetch, unlike being signed out, which gives true.
  EXPECT_FALSE(refresh_roster(*players));
  refresh_linked_account(*players);
  EXPECT_EQ(fake().requests().size(), 0u) << "a token with a line break never leaves";
}

TEST_F(RosterClientTest, ARosterReplyForAnOldServerIsDropped) {
  watch("100");
  switch_server_while_fetching();
  // A dropped reply is not a failure, so the result is true. The single request to server 100
  // shows that the reply was really fetched and then discarded.
  EXPECT_TRUE(refresh_roster(*players));
  EXPECT_TRUE(players->roster().empty());
  EXPECT_EQ(requests(roster_path), 1u);
}

TEST_F(RosterClientTest, AReplyOf250PlayersKeepsTheFirst200Valid) {
  json::Value roster = json::Value::array();
  // This invalid name comes first to show that filtering happens before the limit. Of 251 entries
  // 250 are valid, and the first 200 of those are ids 1000 to 1199. Cutting to 200 first would
  // leave 199 players, ending at Player198.
  roster.push_back({{"id", 1}, {"username", "x"}});
  for (int i = 0; i < 250; ++i) roster.push_back({{"id", 1000 + i}, {"username", "Player" + std::to_string(i)}});
  json::Value state = world();
  state["servers"][0]["erlc"]["players"] = roster;
  fake().put_state(state);
  watch("100");
  ASSERT_TRUE(refresh_roster(*players));
  auto kept = players->roster();
  ASSERT_EQ(kept.size(), 200u);
  EXPECT_EQ(kept.front(), (RosterPlayer{1000, "Player0"}));
  EXPECT_EQ(kept.back(), (RosterPlayer{1199, "Player199"}));
}

TEST_F(RosterClientTest, ASessionTokenNeverReachesTheLog) {
  const std::string secret = "s3cr3t-session-7f3a9c";
  json::Value state = world();
  // The secret gets a session of its own in the fake, so requests carrying it succeed and the
  // normal path is covered as well as the failing one.
  state["sessions"].push_back({{"token", secret}, {"userId", "1"}, {"expiresAt", 4000000000}});
  fake().put_state(state);
  set_token([&] { return token_of(secret); });
  tolvo::testing::LogWatch log;

  watch("100");
  refresh_linked_account(*players);
  ASSERT_TRUE(refresh_roster(*players));
  // The 500 adds the error path, whose log messages must not contain the token either.
  fail_once(roster_path, R"({"kind": "error", "status": 500, "code": "X"})");
  EXPECT_FALSE(refresh_roster(*players));
  // The stored id proves that the service accepted the secret, so the token really was in use
  // during the test.
  EXPECT_EQ(players->linked_roblox_id(), 501u);

  for (const auto& record : log.records()) EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
}

}  // namespace
}  // namespace tolvo::players
