// The Roblox lookups against the fake's Roblox hosts and mirrors over HTTPS, with the caches on a clock
// the test moves by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/http/test_routing.hpp"
#include "platform/json/parse.hpp"
#include "src/cache/roblox_lookups.hpp"
#include "tests/http/fake_service.hpp"

namespace tolvo::cache {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t ana = 501;

// Takes the value without a check, so it is meant for the literals written in these tests.
json::Value parse(std::string_view text) { return json::parse_strict(text).value(); }

// Gives each test a fresh cache whose client talks to the fake service. Tests script failures with
// fail(), move now to age the entries, and read the fake's request log to tell a cached answer
// from one that was fetched.
class RobloxLookupTest : public testing::FakeServiceTest {
 protected:
  void SetUp() override {
    testing::FakeServiceTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so it has to be checked here
    // before the fake is used.
    if (IsSkipped()) return;
    // Account 501 is complete and banned. Account 502 has a null creation date and a pending
    // headshot, for the cases where a value is not there.
    fake().put_state(parse(R"({"roblox": {"users": [
      {"id": 501, "name": "AnaPlays", "displayName": "Ana", "hasVerifiedBadge": true,
       "created": "2019-05-01T10:00:00.000Z", "isBanned": true},
      {"id": 502, "name": "BoPlays", "displayName": "Bo", "hasVerifiedBadge": false,
       "created": null, "isBanned": false, "headshot": {"state": "Pending", "imageUrl": null}}
    ]}})"));
    // The lookup client's own settings, with shorter limits so a stalled host fails quickly.
    auto options = lookup_client_options();
    options.response_timeout = 1500ms;
    options.body_timeout = 1500ms;
    auto client = http::Client::build(options);
    ASSERT_TRUE(client.ok());
    // The clock lambda reads the fixture's now at each call, so a test that advances now ages the
    // entries already stored.
    cache = std::make_shared<ProfileCache>(std::move(*client), default_host_order(), [this] { return now; });
  }

  // Scripts the fake's answer for one host and path. With the default of one time, the next
  // matching request gets it and later ones get the normal answer again, which the request counts
  // in these tests rely on.
  void fail(std::string_view host, std::string_view path, json::Value action, int times = 1) {
    fake().add_failure({{"host", host}, {"path", path}, {"times", times}, {"action", std::move(action)}});
  }
  static json::Value status(int code) { return {{"kind", "error"}, {"status", code}, {"code", "0"}}; }
  // Sends the body as it stands with status 200, so the lookup sees a successful reply and only
  // its content is under test.
  static json::Value canned(std::string body) {
    return {{"kind", "raw"}, {"status", 200}, {"contentType", "application/json"}, {"body", std::move(body)}};
  }
  std::size_t asked(std::string_view host) { return fake().requests("host=" + std::string(host)).size(); }
  // Adds up mirror and Roblox requests, so a fallback from one to the other counts as two.
  std::size_t asked_users() { return asked("robloxMirrorUsers") + asked("robloxUsers"); }
  std::size_t asked_thumbnails() { return asked("robloxMirrorThumbnails") + asked("robloxThumbnails"); }

  // Starts at a fixed point and moves only when a test adds to it, so the expiry limits can be
  // checked to the second.
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::shared_ptr<ProfileCache> cache;
};

// ---- usernames ----------------------------------------------------------------------------------------

TEST_F(RobloxLookupTest, AResolvedNameIsAskedOnceOfTheMirrorAndKeptFifteenMinutesForEveryLetterCase) {
  auto user = resolve_username(cache, "aNaPlays");
  ASSERT_TRUE(user);
  // The name and display name come from the reply, not from the spelling asked. The account is
  // banned in the fake's state, yet the last field is false, as this lookup does not fill it in.
  EXPECT_EQ(*user, (RobloxUser{ana, "AnaPlays", "Ana", true, std::nullopt, std::nullopt, false}));
  auto log = fake().requests("host=robloxMirrorUsers");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["path"], "/v1/usernames/users");
  // The name goes out in the letter case the caller gave; only the cache treats the cases as one.
  EXPECT_EQ(log[0]["body"], R"({"usernames":["aNaPlays"],"excludeBannedUsers":false})");
  EXPECT_EQ(log[0]["headers"]["content-type"], "application/json");
  EXPECT_EQ(log[0]["headers"]["user-agent"], "TolvoOndel/1.0.3");
  EXPECT_EQ(asked("robloxUsers"), 0u);

  // One second short of the 900 second lifetime, so both other spellings must still be answered by
  // the first request.
  now += 899s;
  EXPECT_EQ(resolve_username(cache, "ANAPLAYS"), user);
  EXPECT_EQ(resolve_username(cache, "anaplays"), user);
  EXPECT_EQ(asked_users(), 1u);
  // Exactly 900 seconds have now passed, and an entry whose age equals its lifetime is already
  // expired.
  now += 1s;
  EXPECT_EQ(resolve_username(cache, "AnaPlays"), user);
  EXPECT_EQ(asked_users(), 2u);
}

TEST_F(RobloxLookupTest, AnUnknownNameIsKeptAsNotFoundForFiveMinutes) {
  EXPECT_EQ(resolve_username(cache, "Nobody"), std::nullopt);
  now += 299s;
  EXPECT_EQ(resolve_username(cache, "nobody"), std::nullopt);
  EXPECT_EQ(asked_users(), 1u);
  // Brings the age to 300 seconds, the limit for a name that was not found, so the mirror is asked
  // a second time.
  now += 1s;
  EXPECT_EQ(resolve_username(cache, "Nobody"), std::nullopt);
  EXPECT_EQ(asked_users(), 2u);
}

TEST_F(RobloxLookupTest, AFailingMirrorFallsBackToRobloxAndTwoFailingHostsCacheNothing) {
  fail("robloxMirrorUsers", "/v1/usernames/users", status(503));
  EXPECT_TRUE(resolve_username(cache, "AnaPlays"));
  EXPECT_EQ(asked("robloxMirrorUsers"), 1u);
  EXPECT_EQ(asked("robloxUsers"), 1u);

  // Both hosts fail once. BoPlays is used because AnaPlays is cached by now and would not reach
  // either host.
  fail("robloxMirrorUsers", "/v1/usernames/users", {{"kind", "drop"}});
  fail("robloxUsers", "/v1/usernames/users", status(500));
  EXPECT_EQ(resolve_username(cache, "BoPlays"), std::nullopt);
  EXPECT_TRUE(resolve_username(cache, "BoPlays")) << "the failure was not cached";
  // Two requests for AnaPlays, two for the failed BoPlays lookup, and one for the retry, which the
  // mirror answers.
  EXPECT_EQ(asked_users(), 5u);
}

TEST_F(RobloxLookupTest, TheReplyElementIsFoundByTheNameAsked) {
  const struct {
    const char* what;
    const char* body;
    std::optional<RobloxUser> expected;
  } cases[] = {
      {"two elements for the name: the later counts",
       R"({"data":[{"requestedUsername":"ANA","id":1,"name":"Ana"},{"requestedUsername":"ana","id":2,"name":"Ana2"}]})",
       RobloxUser{2, "Ana2", "Ana2", false, std::nullopt, std::nullopt, false}},
      {"requestedUsername null: the name counts",
       R"({"data":[{"requestedUsername":null,"id":3,"name":"ana","displayName":"A","hasVerifiedBadge":true}]})",
       RobloxUser{3, "ana", "A", true, std::nullopt, std::nullopt, false}},
      {"a renamed account gets its current name",
       R"({"data":[{"requestedUsername":"Ana","id":4,"name":"AnaRenamed","displayName":null}]})",
       RobloxUser{4, "AnaRenamed", "AnaRenamed", false, std::nullopt, std::nullopt, false}},
      {"another name only", R"({"data":[{"requestedUsername":"Bob","id":5,"name":"Bob"}]})", std::nullopt},
      {"no data", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fail("robloxMirrorUsers", "/v1/usernames/users", canned(c.body));
    EXPECT_EQ(resolve_username(cache, "Ana"), c.expected);
    EXPECT_EQ(resolve_username(cache, "ANA"), c.expected) << "cached";
    // Longer than both the 900 seconds of a found name and the 300 of an unknown one, so the next
    // case cannot be answered from the cache.
    now += 1000s;
  }
  // One request for each of the five cases: a reply without the name, or without a data key at
  // all, is a final answer and does not send the lookup on to Roblox.
  EXPECT_EQ(asked_users(), 5u);
}

TEST_F(RobloxLookupTest, AnUndecodableReplyAsksTheNextHost) {
  // Each body is valid enough to arrive but breaks the expected shape. Unlike a missing data key,
  // a null one counts as undecodable.
  const char* bodies[] = {
      R"({"data":[{"requestedUsername":"AnaPlays","id":501}]})",               // no name
      R"({"data":null})",                                                    // null list
      R"({"data":[{"requestedUsername":"AnaPlays","id":-1,"name":"X"}]})",    // negative id
      R"({"data":[{"requestedUsername":"AnaPlays","id":1.5,"name":"X"}]})",   // fractional id
      R"({"data":[{"id":1,"name":"AnaPlays","hasVerifiedBadge":null}]})",    // null bool
      R"({"data":[],"data":[]})",                                            // repeated key
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    fail("robloxMirrorUsers", "/v1/usernames/users", canned(body));
    auto user = resolve_username(cache, "AnaPlays");
    ASSERT_TRUE(user);
    // The id 501 can only come from the second host here, since the mirror's reply was rejected as
    // a whole.
    EXPECT_EQ(user->id, ana);
    now += 1000s;
  }
  // The count equals the number of bodies, so every one of them was refused by the lookup and
  // passed on exactly once.
  EXPECT_EQ(asked("robloxUsers"), std::size(bodies));
  fail("robloxMirrorUsers", "/v1/usernames/users", {{"kind", "badJson"}});
  now += 1000s;
  EXPECT_TRUE(resolve_username(cache, "AnaPlays"));
  EXPECT_EQ(asked("robloxUsers"), std::size(bodies) + 1);
}

TEST_F(RobloxLookupTest, WithoutACacheNothingIsAsked) {
  EXPECT_EQ(resolve_username(nullptr, "AnaPlays"), std::nullopt);
  EXPECT_EQ(fake().requests().size(), 0u);
}

// ---- avatars ------------------------------------------------------------------------------------------

TEST_F(RobloxLookupTest, AReadyHeadshotIsKeptHalfAnHour) {
  // No headshot is set for account 501 in SetUp, so this is the fake's default picture; only its
  // https scheme is checked.
  auto url = lookup_avatar_headshot(*cache, ana);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->rfind("https://", 0), 0u);
  auto log = fake().requests("host=robloxMirrorThumbnails");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/v1/users/avatar-headshot");
  EXPECT_EQ(log[0]["rawQuery"], "userIds=501&size=150x150&format=Png&isCircular=false");

  now += 1799s;
  EXPECT_EQ(lookup_avatar_headshot(*cache, ana), url);
  EXPECT_EQ(asked_thumbnails(), 1u);
  // Reaches 1800 seconds, where the stored address expires and the mirror is asked again.
  now += 1s;
  EXPECT_EQ(lookup_avatar_headshot(*cache, ana), url);
  EXPECT_EQ(asked_thumbnails(), 2u);
}

TEST_F(RobloxLookupTest, AHeadshotThatIsNotReadyIsKeptAsNoneForFiveMinutes) {
  // The Pending state is a real answer, so none is stored for it, but for 300 seconds instead of
  // 1800, which lets a finished picture show up sooner.
  EXPECT_EQ(lookup_avatar_headshot(*cache, 502), std::nullopt);
  now += 299s;
  EXPECT_EQ(lookup_avatar_headshot(*cache, 502), std::nullopt);
  EXPECT_EQ(asked_thumbnails(), 1u);
  now += 1s;
  EXPECT_EQ(lookup_avatar_headshot(*cache, 502), std::nullopt);
  EXPECT_EQ(asked_thumbnails(), 2u);
}

TEST_F(RobloxLookupTest, TheFirstThumbnailForTheIdDecides) {
  const std::string https = "https://tr.rbxcdn.com/a/150/150/AvatarHeadshot/Png";
  const struct {
    const char* what;
    std::string body;
    std::optional<std::string> expected;
  } cases[] = {
      {"the second element matches",
       R"({"data":[{"targetId":1,"state":"Completed","imageUrl":"https://x/1"},{"targetId":501,"state":"Completed","imageUrl":")" + https + R"("}]})",
       https},
      {"the first match is not ready",
       R"({"data":[{"targetId":501,"state":"Blocked","imageUrl":null},{"targetId":501,"state":"Completed","imageUrl":"https://x/2"}]})",
       std::nullopt},
      {"an unknown state", R"({"data":[{"targetId":501,"state":"InReview","imageUrl":"https://x/3"}]})", std::nullopt},
      {"completed without an image", R"({"data":[{"targetId":501,"state":"Completed"}]})", std::nullopt},
      {"a plain http image", R"({"data":[{"targetId":501,"state":"Completed","imageUrl":"http://x/4"}]})", std::nullopt},
      {"no data", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fail("robloxMirrorThumbnails", "/v1/users/avatar-headshot", canned(c.body));
    EXPECT_EQ(lookup_avatar_headshot(*cache, ana), c.expected);
    // 299 seconds is inside both lifetimes, so one step serves the cases with a picture and those
    // without.
    now += 299s;
    EXPECT_EQ(lookup_avatar_headshot(*cache, ana), c.expected) << "cached";
    // Together with the 299 seconds above this makes 2100, past the longer lifetime of 1800, so
    // the next case starts with an expired entry.
    now += 1801s;
  }
  // One request a case shows that even the unusable replies were taken as answers, with no
  // fallback to the second host.
  EXPECT_EQ(asked_thumbnails(), std::size(cases));
}

TEST_F(RobloxLookupTest, TwoHostsAnswering404CacheNoHeadshot) {
  fail("robloxMirrorThumbnails", "/v1/users/avatar-headshot", status(404));
  fail("robloxThumbnails", "/v1/users/avatar-headshot", status(404));
  EXPECT_EQ(lookup_avatar_headshot(*cache, ana), std::nullopt);
  // Both scripted failures are used up, so this third request is answered by the mirror. A stored
  // none would have hidden it.
  EXPECT_TRUE(lookup_avatar_headshot(*cache, ana)) << "nothing was cached";
  EXPECT_EQ(asked_thumbnails(), 3u);
}

// ---- profiles -----------------------------------------------------------------------------------------

TEST_F(RobloxLookupTest, ProfileOutcomesAndHowLongTheyAreKept) {
  const UserProfile ana_profile{"2019-05-01T10:00:00.000Z", true};
  const struct {
    const char* what;
    json::Value mirror;
    // Null means no failure is scripted, so Roblox gives its normal answer.
    json::Value roblox;
    std::optional<UserProfile> expected;
    // Empty when the outcome must not be cached at all.
    std::optional<std::chrono::seconds> kept;
  } cases[] = {
      {"mirror 404, Roblox answers", status(404), nullptr, ana_profile, 21600s},
      {"mirror 500, Roblox 404", status(500), status(404), std::nullopt, 300s},
      {"mirror 404, Roblox never answers", status(404), {{"kind", "stall"}, {"ms", 5000}}, std::nullopt, std::nullopt},
      {"mirror 404, Roblox drops", status(404), {{"kind", "drop"}}, std::nullopt, std::nullopt},
      {"mirror 404, Roblox sends bad JSON", status(404), {{"kind", "badJson"}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the request log so the counts of 2 and 3 below hold for each case by itself.
    fake().clear_requests();
    fail("robloxMirrorUsers", "/v1/users/:id", c.mirror);
    if (!c.roblox.is_null()) fail("robloxUsers", "/v1/users/:id", c.roblox);
    EXPECT_EQ(lookup_user_profile(*cache, ana), c.expected);
    // Each case fails the mirror first, so both hosts are asked once. The stalled one waits 5000
    // ms, well past the 1500 ms response timeout set in SetUp.
    EXPECT_EQ(asked_users(), 2u);
    if (c.kept) {
      // Goes to one second before expiry, for example 299 of 300 seconds, and the last second is
      // added after the cached read.
      now += *c.kept - 1s;
      EXPECT_EQ(lookup_user_profile(*cache, ana), c.expected);
      EXPECT_EQ(asked_users(), 2u) << "cached";
      now += 1s;
    }
    // The scripted failures are spent, so the mirror answers this lookup alone, bringing the count
    // to 3.
    EXPECT_EQ(lookup_user_profile(*cache, ana), ana_profile);
    EXPECT_EQ(asked_users(), 3u) << "asked again";
    // The lookup just above stored a profile for 21600 seconds; this step outlasts it before the
    // next case.
    now += 30000s;
  }
}

TEST_F(RobloxLookupTest, AProfileWithoutItsKeysReadsAsNotBannedAndUndated) {
  // Account 502 has its keys with a null date, while the canned reply for 503 lacks them; both
  // read the same.
  EXPECT_EQ(lookup_user_profile(*cache, 502), (UserProfile{std::nullopt, false}));
  fail("robloxMirrorUsers", "/v1/users/:id", canned(R"({"id":503,"name":"X"})"));
  EXPECT_EQ(lookup_user_profile(*cache, 503), (UserProfile{std::nullopt, false}));
}

// ---- the shared cache ---------------------------------------------------------------------------------

TEST_F(RobloxLookupTest, TheProcessCacheIsBuiltOnceAndRetriedAfterAFailedBuild) {
  // Copied into a string at once, because the pointer from getenv may no longer be valid after
  // setenv.
  const std::string port = std::getenv(http::test_port_variable);
  ProfileCacheSlot slot;
  setenv(http::test_port_variable, "not a port", 1);
  // EXPECT and not ASSERT, so that a failure here still goes on to restore the port for later
  // tests.
  EXPECT_EQ(profile_cache(slot), nullptr);
  setenv(http::test_port_variable, port.c_str(), 1);
  auto built = profile_cache(slot);
  ASSERT_NE(built, nullptr);
  // The same pointer comes back, so the slot keeps a cache once it was built, though it did not
  // keep the failed attempt.
  EXPECT_EQ(profile_cache(slot), built);
  EXPECT_TRUE(resolve_username(built, "AnaPlays"));
}

}  // namespace
}  // namespace tolvo::cache
