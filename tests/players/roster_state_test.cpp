// The roster state and the decisions taken on each kind of reply, without a network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.hpp"
#include "src/players/roster_client.hpp"
#include "src/players/service_replies.hpp"
#include "src/players/watch_roster.hpp"

namespace tolvo::players {
namespace {

const std::string api(build::api_origin);

struct PlayersFixture : ::testing::Test {
  // Members are built in the order they are declared, so `channel` has to stay above `players`,
  // whose constructor takes the sender out of it. The token source reports a signed-out user;
  // these tests hand in outcomes directly and need no session.
  PlayersFixture() : channel(channel::make_channel<Wake>()), players(std::move(channel.first), [] {
    return Result<std::optional<keychain::SecretString>, AppError>(std::optional<keychain::SecretString>{});
  }) {}

  // Empties the queue while counting, so each call reports only the wakes sent since the call
  // before.
  int wakes() {
    int count = 0;
    while (channel.second.try_recv()) ++count;
    return count;
  }

  std::pair<channel::Sender<Wake>, channel::Receiver<Wake>> channel;
  Players players;
};

TEST_F(PlayersFixture, WatchRosterAcceptsOnlyTheServiceAndDigitIds) {
  // Trailing slashes are cut before the origin is compared, but a path or a leading slash is
  // refused. An id is 1 to 20 digits and is judged as text: twenty nines pass although that number
  // does not fit in 64 bits. No id at all means watch nothing, while an empty id is an error.
  const struct {
    std::string api;
    std::optional<std::string> guild;
    bool accepted;
  } cases[] = {
      {api, "100", true},
      {api + "//", "100", true},
      {api, "0", true},
      {api, std::string(20, '9'), true},
      {api, std::nullopt, true},
      {api, "", false},
      {api, std::string(21, '1'), false},
      {api, "12a", false},
      {api, " 12", false},
      {"https://api.example.com", "100", false},
      {api + "/v1", "100", false},
      {"/" + api, "100", false},
  };
  for (const auto& c : cases) {
    auto result = watch_roster(players, c.api, c.guild);
    EXPECT_EQ(result.ok(), c.accepted) << c.api << " " << c.guild.value_or("null");
    if (!result.ok()) {
      // A wrong origin and a wrong id give the same error.
      EXPECT_EQ(result.error(), AppError::runtime("that server is not valid"));
    } else if (c.guild) {
      EXPECT_EQ(players.watch_target(), (WatchTarget{api, *c.guild})) << "stored without the trailing slashes";
    } else {
      EXPECT_EQ(players.watch_target(), std::nullopt);
    }
  }
}

TEST_F(PlayersFixture, ANewTargetForgetsRosterAndLinkedIdButTheSameOneKeepsThemAndStillWakes) {
  const WatchTarget target{api, "100"};
  ASSERT_TRUE(watch_roster(players, api, "100").ok());
  players.store_linked_id(target, 501);
  ASSERT_TRUE(players.apply_roster_outcome(target, std::vector<RosterPlayer>{{501, "AnaPlays"}}));
  // The one wake comes from watch_roster(); storing an id or a roster sends none.
  EXPECT_EQ(wakes(), 1);

  // With the slash cut off this is the same target, so nothing is forgotten, yet the watcher is
  // still woken to fetch at once.
  ASSERT_TRUE(watch_roster(players, api + "/", "100").ok());
  EXPECT_EQ(players.linked_roblox_id(), 501u);
  EXPECT_EQ(players.roster().size(), 1u);
  EXPECT_EQ(wakes(), 1);

  // The id and roster belong to server 100, so they must be gone before anything is read for
  // server 200.
  ASSERT_TRUE(watch_roster(players, api, "200").ok());
  EXPECT_EQ(players.linked_roblox_id(), std::nullopt);
  EXPECT_TRUE(players.roster().empty());
  EXPECT_EQ(wakes(), 1);

  ASSERT_TRUE(watch_roster(players, api, std::nullopt).ok());
  EXPECT_EQ(players.watch_target(), std::nullopt);
}

TEST_F(PlayersFixture, OutcomesForAnOldTargetAreDropped) {
  const WatchTarget old_target{api, "100"};
  ASSERT_TRUE(watch_roster(players, api, "200").ok());
  players.store_linked_id(old_target, 501);
  // True although nothing was stored: an outcome for an old target is dropped without counting as
  // a failed fetch.
  EXPECT_TRUE(players.apply_roster_outcome(old_target, std::vector<RosterPlayer>{{501, "AnaPlays"}}));
  EXPECT_EQ(players.linked_roblox_id(), std::nullopt);
  EXPECT_TRUE(players.roster().empty());
}

// The checks run in a fixed order: a target, then a linked id, then that id in the roster. Each
// step below supplies one missing piece and expects the next error.
TEST_F(PlayersFixture, CheckCaptureRosterSaysWhatIsMissing) {
  const WatchTarget target{api, "100"};
  EXPECT_EQ(check_capture_roster(players).error().kind(), ErrorKind::NoServer);
  ASSERT_TRUE(watch_roster(players, api, "100").ok());
  EXPECT_EQ(check_capture_roster(players).error().kind(), ErrorKind::NotLinked);
  players.store_linked_id(target, 501);
  EXPECT_EQ(check_capture_roster(players).error().kind(), ErrorKind::NotInGame);
  // A player without an id cannot match the linked 501, and neither can 502, so a roster with
  // people in it may still give NotInGame.
  players.apply_roster_outcome(target, std::vector<RosterPlayer>{{std::nullopt, "NoIdPlayer"}, {502, "Other"}});
  EXPECT_EQ(check_capture_roster(players).error().kind(), ErrorKind::NotInGame);
  const std::vector<RosterPlayer> roster{{502, "Other"}, {501, "AnaPlays"}};
  players.apply_roster_outcome(target, roster);
  auto checked = check_capture_roster(players);
  ASSERT_TRUE(checked.ok());
  // Success returns the whole roster in its stored order, not just the linked player.
  EXPECT_EQ(*checked, roster);
}

// One leading plus is accepted, but no minus, space or second plus. The largest id is
// 18446744073709551615, the top of an unsigned 64-bit integer; one more gives no id instead of
// wrapping round to 0.
TEST(ParseRobloxId, TakesDecimalDigitsInRange) {
  const struct {
    std::string text;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {"501", 501},
      {"+77", 77},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"-5", std::nullopt},
      {"++5", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_roblox_id(c.text), c.id) << c.text;
}

// Of the 252 entries sent, "bad name" and "_x_" are dropped, and the first 200 of the remaining
// 250 end at Player199. Cutting to 200 entries first would keep only 198 names, ending at
// Player197.
TEST(KeepValidRosterNames, DropsInvalidNamesBeforeCountingTwoHundred) {
  std::vector<RosterPlayer> sent;
  sent.push_back({1, "bad name"});
  for (std::uint64_t i = 0; i < 250; ++i) {
    sent.push_back({i, "Player" + std::to_string(i)});
    if (i == 10) sent.push_back({999, "_x_"});
  }
  auto kept = keep_valid_roster_names(sent);
  ASSERT_EQ(kept.size(), 200u);
  EXPECT_EQ(kept.front().username, "Player0");
  EXPECT_EQ(kept.back().username, "Player199");
}

// Sets no headers, so the cases below depend on status and body alone.
http::Response response(long status, std::string body) {
  http::Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

TEST(ReplyOutcomes, AccountRepliesDecideTheLinkedId) {
  using Linked = std::optional<std::uint64_t>;
  // Two layers of optional keep three answers apart: an empty outer one leaves the stored id
  // alone, a filled outer one with nothing inside clears it, and Linked{501} stores 501.
  const std::optional<Linked> unchanged;
  // 408 and 429 are the 4xx replies here that change nothing, whereas 401 and 499 clear the link.
  // A 204 with a body is read like a 200, and a repeated key makes the whole body unreadable.
  const struct {
    const char* what;
    Reply reply;
    std::optional<Linked> expected;
  } cases[] = {
      {"transport", Err{http::Failure{http::FailureKind::Transport, "x"}}, unchanged},
      {"refused", Err{http::Failure{http::FailureKind::Refused, "x"}}, unchanged},
      {"500", response(500, ""), unchanged},
      {"302", response(302, ""), unchanged},
      {"401", response(401, "{}"), Linked{}},
      {"408", response(408, ""), unchanged},
      {"429", response(429, R"({"error":{"code":"RATE_LIMITED"}})"), unchanged},
      {"499", response(499, ""), Linked{}},
      {"not json", response(200, "{"), unchanged},
      {"id as number", response(200, R"({"data":{"roblox":{"id":123}}})"), unchanged},
      {"duplicate key", response(200, R"({"data":{"roblox":null},"data":{"roblox":null}})"), unchanged},
      {"no data", response(200, R"({})"), unchanged},
      {"roblox null", response(200, R"({"data":{"roblox":null}})"), Linked{}},
      {"roblox missing", response(200, R"({"data":{"user":{}}})"), Linked{}},
      {"id not digits", response(200, R"({"data":{"roblox":{"id":"abc"}}})"), Linked{}},
      {"id valid", response(204, R"({"data":{"roblox":{"id":"501"}}})"), Linked{501}},
  };
  for (const auto& c : cases) EXPECT_EQ(linked_id_from_reply(c.reply), c.expected) << c.what;
}

TEST(ReplyOutcomes, RosterRepliesDecideTheRoster) {
  // Empty comes from a refusal such as 401 or 424. A successful reply with no players is a Replace
  // with an empty list instead.
  enum Kind { Keep, Empty, Replace };
  // A missing username or a negative id spoils the whole reply and keeps the old roster, while a
  // badly formed name removes only that player.
  const struct {
    const char* what;
    Reply reply;
    Kind expected;
    std::vector<RosterPlayer> players;
  } cases[] = {
      {"transport", Err{http::Failure{http::FailureKind::Timeout, "x"}}, Keep, {}},
      {"500", response(500, ""), Keep, {}},
      {"401", response(401, ""), Empty, {}},
      {"408", response(408, ""), Keep, {}},
      {"424", response(424, ""), Empty, {}},
      {"429", response(429, ""), Keep, {}},
      {"not json", response(200, "[]]"), Keep, {}},
      {"player without username", response(200, R"({"data":[{"id":1}]})"), Keep, {}},
      {"id negative", response(200, R"({"data":[{"id":-1,"username":"Abc"}]})"), Keep, {}},
      {"players", response(200, R"({"data":[{"id":1,"username":"Abc","team":"Police"},{"id":null,"username":"Def"},
                                            {"username":"Ghi"},{"id":2,"username":"no good"}]})"),
       Replace, {{1, "Abc"}, {std::nullopt, "Def"}, {std::nullopt, "Ghi"}}},
      {"empty list", response(200, R"({"data":[]})"), Replace, {}},
  };
  for (const auto& c : cases) {
    auto outcome = roster_from_reply(c.reply);
    switch (c.expected) {
      case Keep: EXPECT_TRUE(std::holds_alternative<KeepRoster>(outcome)) << c.what; break;
      case Empty: EXPECT_TRUE(std::holds_alternative<EmptyRoster>(outcome)) << c.what; break;
      case Replace:
        // Has to be an ASSERT, because std::get throws when the variant holds another alternative.
        ASSERT_TRUE(std::holds_alternative<std::vector<RosterPlayer>>(outcome)) << c.what;
        EXPECT_EQ(std::get<std::vector<RosterPlayer>>(outcome), c.players) << c.what;
        break;
    }
  }
}

}  // namespace
}  // namespace tolvo::players
