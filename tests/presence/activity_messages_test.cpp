/*
 * Compares the JSON built for setting and clearing an activity byte for byte, then drives
 * push_activity and clear_presence_and_close over a real local socket served by FakeDiscord. The
 * expected strings are assembled from the build constants, so they follow the configured host,
 * origin and product name. The socket tests judge a push by three things: the returned error text,
 * whether the slot still holds a connection, and the frames the fake recorded. Frame 0 is the
 * handshake, requests follow it, and a closing frame has opcode 2.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "build_config.hpp"
#include "src/discord_ipc/frames.hpp"
#include "src/presence/activity_messages.hpp"
#include "tests/presence/fake_discord.hpp"

namespace tolvo::presence {
namespace {

using namespace std::chrono_literals;
using std::nullopt;
using testing::FakeDiscord;
using testing::FakePeer;
using testing::RecordedFrame;
using testing::ShortTempDir;

const std::string site(build::web_origin);
const std::string join_host(build::join_link_host);
const std::string product(build::product_name);
const std::string icon = "https://cdn.discordapp.com/icons/1/a.png";

// What goes on the wire for the request: the nonce is added the way sending adds it.
std::string wire_bytes(json::Value request, const std::string& nonce) {
  // The request is a by-value copy, so the caller's value stays without a nonce. Where the key is
  // added doesn't matter, because the serializer sorts the keys.
  request["nonce"] = nonce;
  return discord_ipc::compact_sorted_json(request);
}

std::string assets(const std::string& extra = "") {
  // The extra text is spliced in after the closing quote of large_text, so it must bring its own
  // leading comma. The product name goes in unescaped and must therefore hold nothing that JSON
  // would escape.
  return R"("assets":{"large_image":"512x512","large_text":")" + product + "\"" + extra + "}";
}
std::string site_button() { return R"({"label":"Tolvo","url":")" + site + "\"}"; }

// Compares whole strings, so key order, spacing and left-out keys all count. A start of 0 drops
// timestamps and an absent name drops the key instead of writing null. The join code alone decides
// small_text and the second button: "Z9" without an image still gives both, while an image without
// a code gives small_image and neither of them.
TEST(ActivityRequest, HasExactlyTheBytesDiscordExpects) {
  const struct {
    std::string what;
    PresenceUpdate update;
    std::uint64_t start;
    std::string expected;
  } cases[] = {
      {"everything",
       {"Server with Tolvo", "On Duty", icon, "abc123"},
       1700000000,
       R"({"args":{"activity":{)" + assets(R"(,"small_image":")" + icon + R"(","small_text":")" + join_host +
           R"(/join/abc123")") +
           R"(,"buttons":[)" + site_button() + R"(,{"label":"Join Server","url":"https://)" + join_host +
           R"(/join/abc123"}],"details":"On Duty","name":"Server with Tolvo","timestamps":{"start":1700000000},"type":0},"pid":4242},"cmd":"SET_ACTIVITY","nonce":"tolvo-1"})"},
      {"start 0, no name, no image, no join code",
       {nullopt, "Scrolling the Dashboard", nullopt, nullopt},
       0,
       R"({"args":{"activity":{)" + assets() + R"(,"buttons":[)" + site_button() +
           R"(],"details":"Scrolling the Dashboard","type":0},"pid":4242},"cmd":"SET_ACTIVITY","nonce":"tolvo-1"})"},
      {"join code without image",
       {"Tolvo Dunmo", "On Duty", nullopt, "Z9"},
       5,
       R"({"args":{"activity":{)" + assets(R"(,"small_text":")" + join_host + R"(/join/Z9")") +
           R"(,"buttons":[)" + site_button() + R"(,{"label":"Join Server","url":"https://)" + join_host +
           R"(/join/Z9"}],"details":"On Duty","name":"Tolvo Dunmo","timestamps":{"start":5},"type":0},"pid":4242},"cmd":"SET_ACTIVITY","nonce":"tolvo-1"})"},
      {"image without join code, texts needing escapes",
       {"Caf\xC3\xA9 \"Nord\"", "a\\b", icon, nullopt},
       0,
       R"({"args":{"activity":{)" + assets(R"(,"small_image":")" + icon + "\"") + R"(,"buttons":[)" +
           site_button() +
           R"(],"details":"a\\b","name":"Café \"Nord\"","type":0},"pid":4242},"cmd":"SET_ACTIVITY","nonce":"tolvo-1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wire_bytes(activity_request(c.update, c.start, 4242), activity_nonce(1)), c.expected);
  }
  // The largest 64-bit counter must print as unsigned; passing through a signed type would turn it
  // into -1.
  EXPECT_EQ(activity_nonce(18446744073709551615u), "tolvo-18446744073709551615");
}

// A clear is the same SET_ACTIVITY command with the activity key missing altogether, not set to
// null or to an empty object.
TEST(ActivityRequest, ClearingCarriesOnlyThePid) {
  EXPECT_EQ(wire_bytes(clear_request(4242), "tolvo-clear"),
            R"({"args":{"pid":4242},"cmd":"SET_ACTIVITY","nonce":"tolvo-clear"})");
}

// Gives a test its own socket folder and a slot that outlives single pushes, so a test can see
// whether the connection is kept. The folder is declared before the slot and is therefore
// destroyed after it.
class PushActivity : public ::testing::Test {
 protected:
  // The environment names only the temporary folder, which keeps the tests away from a Discord
  // client running on the same machine.
  discord_ipc::IpcOptions options() const { return {dir.env(), 2s}; }

  ShortTempDir dir;
  SocketSlot slot;
  const PresenceUpdate activity{"Name", "On Duty", nullopt, nullopt};
};

TEST_F(PushActivity, ShowsTheActivityAndKeepsTheConnection) {
  FakeDiscord discord(dir.path());
  ASSERT_TRUE(push_activity(slot, activity, 0, 1, options()).ok());
  ASSERT_TRUE(slot.has_value());
  ASSERT_TRUE(push_activity(slot, activity, 0, 2, options()).ok());
  // No wait is needed here: the fake records a frame before it answers it, and both pushes have
  // already had their answers.
  auto frames = discord.frames();
  // One handshake plus two requests. A second push that reconnected would add another handshake
  // and make it four.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(frames[1].payload,
            wire_bytes(activity_request(activity, 0, static_cast<std::uint64_t>(getpid())), "tolvo-1"));
  EXPECT_EQ(frames[2].nonce(), "tolvo-2");
  EXPECT_EQ(discord.connections(), 1);
}

// Only evt spelled exactly "ERROR" is a refusal; "error", "READY" and a missing evt all pass. A
// refusal without a string message gets the fixed text. In the last case the carriage return, line
// feed and NUL are dropped, leaving "linebreak" with 9 characters, and 191 of the 250 y's fill it
// up to 200.
TEST_F(PushActivity, JudgesTheReply) {
  const struct {
    std::string reply;  // {nonce} stands for the request's nonce
    std::optional<std::string> failure;
  } cases[] = {
      {R"({"nonce":"{nonce}","evt":"ERROR","data":{"code":4000,"message":"child \"activity\" fails"}})",
       "child \"activity\" fails"},
      {R"({"nonce":"{nonce}","evt":"ERROR"})", "Discord refused the activity"},
      {R"({"nonce":"{nonce}","evt":"ERROR","data":{"message":null}})", "Discord refused the activity"},
      {R"({"nonce":"{nonce}","evt":"error","data":{"message":"x"}})", nullopt},
      {R"({"nonce":"{nonce}","evt":"READY"})", nullopt},
      {R"({"nonce":"{nonce}"})", nullopt},
      {R"({"nonce":"{nonce}","evt":"ERROR","data":{"message":"line\r\nbreak\u0000)" + std::string(250, 'y') +
           R"("}})",
       "linebreak" + std::string(191, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    ShortTempDir fresh;
    FakeDiscord discord(fresh.path());
    discord.on_frame([&](FakePeer& peer, const RecordedFrame& frame) {
      std::string reply = c.reply;
      // The placeholder is 7 characters long. It has to become the real nonce, because a reply
      // with another nonce would be skipped and the push would run into its deadline.
      reply.replace(reply.find("{nonce}"), 7, frame.nonce());
      peer.send_frame(1, reply);
    });
    SocketSlot fresh_slot;
    auto pushed = push_activity(fresh_slot, activity, 0, 1, {fresh.env(), 2s});
    if (!c.failure) {
      EXPECT_TRUE(pushed.ok()) << pushed.error();
      EXPECT_TRUE(fresh_slot.has_value());
      continue;
    }
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error(), *c.failure);
    EXPECT_FALSE(fresh_slot.has_value());
    // The closing frame gets no answer, so the push can return before the fake has read it.
    // Without this wait, index 2 might not exist yet.
    ASSERT_TRUE(discord.wait_for_frames(3));
    EXPECT_EQ(discord.frames()[2].opcode, 2u) << "a failed request closes the connection politely";
  }
}

// Silence, a cut stream and a late reply share one error text, while a reply that can't be
// accepted has another. In all these cases the slot must end up empty, so that a broken stream
// isn't reused for the next push.
TEST_F(PushActivity, BrokenRepliesFailAndEmptyTheSlot) {
  using Reply = std::function<void(FakePeer&, const RecordedFrame&)>;
  const struct {
    std::string what;
    Reply reply;
    std::string failure;
  } cases[] = {
      {"no reply", [](FakePeer&, const RecordedFrame&) {}, "Discord didn't answer"},
      {"only other nonces",
       [](FakePeer& peer, const RecordedFrame&) {
         // Neither frame belongs to the request "tolvo-1": the first has another nonce and the
         // second has none. Both are skipped, and the wait goes on until the deadline.
         peer.send_frame(1, R"({"nonce":"tolvo-0"})");
         peer.send_frame(1, R"({"evt":"ACTIVITY_JOIN"})");
       },
       "Discord didn't answer"},
      {"hangs up mid-frame",
       [](FakePeer& peer, const RecordedFrame&) {
         // The header promises 64 bytes but only 8 follow, so the client sees the stream end with
         // 56 still missing.
         peer.send_raw(testing::frame_header(1, 64) + "{\"nonce\"");
         peer.hang_up();
       },
       "Discord didn't answer"},
      {"oversize",
       [](FakePeer& peer, const RecordedFrame&) { peer.send_raw(testing::frame_header(1, 1'048'577)); },
       "Discord sent an unexpected reply"},
      {"not JSON", [](FakePeer& peer, const RecordedFrame&) { peer.send_frame(1, "{nonce}"); },
       "Discord sent an unexpected reply"},
      {"trickles past the deadline",
       [](FakePeer& peer, const RecordedFrame& frame) {
         // The reply itself is valid. At 40 ms a byte its 8-byte header alone takes about 300 ms,
         // so the body can't be complete by the deadline.
         peer.trickle(testing::frame_bytes(1, FakeDiscord::reply_for(frame).dump()), 40ms);
       },
       "Discord didn't answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShortTempDir fresh;
    FakeDiscord discord(fresh.path());
    discord.on_frame(c.reply);
    SocketSlot fresh_slot;
    // Several cases run until the deadline, so it is much shorter than the fixture's two seconds.
    auto pushed = push_activity(fresh_slot, activity, 0, 1, {fresh.env(), 300ms});
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error(), c.failure);
    EXPECT_FALSE(fresh_slot.has_value());
  }
}

TEST_F(PushActivity, WithoutDiscordTheSlotStaysEmpty) {
  auto pushed = push_activity(slot, activity, 0, 1, options());
  ASSERT_FALSE(pushed.ok());
  EXPECT_EQ(pushed.error(), "Discord isn't open");
  EXPECT_FALSE(slot.has_value());
}

// An empty slot means there is nothing to take back, so clearing must not open a connection just
// to send a clear.
TEST_F(PushActivity, ClearingAnEmptySlotSendsNothing) {
  FakeDiscord discord(dir.path());
  clear_presence_and_close(slot, options());
  EXPECT_FALSE(slot.has_value());
  EXPECT_EQ(discord.connections(), 0);
}

TEST_F(PushActivity, ClearingSendsTheClearAndCloseEvenWithoutAnAnswer) {
  FakeDiscord discord(dir.path());
  ASSERT_TRUE(push_activity(slot, activity, 0, 1, {dir.env(), 2s}).ok());
  // Replaced only after the push, which needs the default answer to succeed. From here on the
  // clear request stays unanswered.
  discord.on_frame([](FakePeer&, const RecordedFrame&) {});
  clear_presence_and_close(slot, {dir.env(), 150ms});
  EXPECT_FALSE(slot.has_value());
  // Handshake, activity, clear and close make four frames. The close has no reply to wait for,
  // hence the wait on the count.
  ASSERT_TRUE(discord.wait_for_frames(4));
  auto frames = discord.frames();
  EXPECT_EQ(frames[2].payload, wire_bytes(clear_request(static_cast<std::uint64_t>(getpid())), "tolvo-clear"));
  EXPECT_EQ(frames[3].opcode, 2u);
  EXPECT_EQ(frames[3].payload, "{}");
}

}  // namespace
}  // namespace tolvo::presence
