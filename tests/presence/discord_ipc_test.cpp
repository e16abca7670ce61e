/*
 * Tests the client side of the Discord socket from the outside in: choosing the folder, connecting
 * and shaking hands, reading and writing frames, and matching a reply to its request. The
 * connection tests run against FakeDiscord in a temporary folder. The frame and request tests use
 * a bare socket pair instead, which lets them place exact bytes, cut a stream short or stall it.
 * Error texts are compared literally, as they are what tells a missing client, a silent one, a
 * refusal and a malformed reply apart.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "build_config.hpp"
#include "src/discord_ipc/connect.hpp"
#include "src/discord_ipc/frames.hpp"
#include "src/discord_ipc/socket_path.hpp"
#include "tests/presence/fake_discord.hpp"

namespace tolvo::discord_ipc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::FakeDiscord;
using testing::FakePeer;
using testing::RecordedFrame;
using testing::ShortTempDir;

EnvLookup env_of(std::map<std::string, std::string> values) {
  // The map is captured by value, so the lookup stays usable after the argument is gone. A missing
  // name gives nullopt and an empty value gives "", two cases the path test needs to tell apart.
  return [values](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// The order is XDG_RUNTIME_DIR, TMPDIR, TMP, TEMP and then /tmp, and a variable set to "" counts
// as not set. A trailing slash in the folder isn't doubled: "/var/t/" gives
// "/var/t/discord-ipc-0".
TEST(DiscordSocketPath, TakesTheFirstVariableWithAValue) {
  const struct {
    std::map<std::string, std::string> env;
    std::string first_path;
  } cases[] = {
      {{}, "/tmp/discord-ipc-0"},
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TMPDIR", "/var/t"}}, "/run/user/1000/discord-ipc-0"},
      {{{"TMPDIR", "/var/t/"}}, "/var/t/discord-ipc-0"},
      {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}, {"TMP", "/a"}, {"TEMP", "/b"}}, "/a/discord-ipc-0"},
      {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}, {"TMP", ""}, {"TEMP", "/b"}}, "/b/discord-ipc-0"},
      {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}, {"TMP", ""}, {"TEMP", ""}}, "/tmp/discord-ipc-0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discord_socket_path(discord_socket_dir(env_of(c.env)), 0), c.first_path);
  }
  EXPECT_EQ(discord_socket_path("/r", 9), "/r/discord-ipc-9");
}

TEST(DiscordConnect, NoListenerMeansDiscordIsNotOpen) {
  ShortTempDir dir;
  auto connected = connect_discord({dir.env(), 200ms});
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error(), "Discord isn't open");
}

TEST(DiscordConnect, AFolderTooLongForASocketAddressIsSkipped) {
  // The folder has 105 characters and "/discord-ipc-0" adds 14, which makes 119, more than the 108
  // bytes a Linux socket address holds. The result must be the ordinary "isn't open" error, not a
  // truncated path.
  auto connected = connect_discord({env_of({{"XDG_RUNTIME_DIR", "/tmp/" + std::string(100, 'x')}}), 200ms});
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error(), "Discord isn't open");
}

TEST(DiscordConnect, UsesTheFirstIndexThatListensAndSendsTheHandshake) {
  ShortTempDir dir;
  // Indexes 0 to 2 have no socket, so the search has to go past them. Index 5 listens as well and
  // must stay untouched once 3 has answered.
  FakeDiscord discord(dir.path(), 3);
  FakeDiscord later(dir.path(), 5);
  auto connected = connect_discord({dir.env(), 2s});
  ASSERT_TRUE(connected.ok()) << connected.error();
  ASSERT_TRUE(discord.wait_for_frames(1));
  auto frames = discord.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(frames[0].payload,
            "{\"client_id\":\"" + std::string(build::discord_application_id) + "\",\"v\":1}");
  EXPECT_EQ(later.connections(), 0);
}

// A string message is used whether or not evt says ERROR, and even an empty one is kept as it is.
// A message of another type, a lower-case "ready" or a reply that isn't an object gives the fixed
// text. In the long case only the control characters go, so "[31m" stays: "bad[31mnews" has 11
// characters and 189 x's bring it to 200.
TEST(DiscordConnect, ARefusedHandshakeGivesDiscordsTextAndTriesNoOtherIndex) {
  const struct {
    std::string reply;
    std::string error;
  } cases[] = {
      {R"({"evt":"ERROR","data":{"code":4000,"message":"Invalid Client ID"}})", "Invalid Client ID"},
      {R"({"evt":"ERROR","data":{"message":""}})", ""},
      {R"({"evt":"ERROR","data":{"message":5}})", "Discord refused the connection"},
      {R"({"evt":"ready"})", "Discord refused the connection"},
      {R"([])", "Discord refused the connection"},
      // Another local program may answer: its text is cut to 200 characters without control characters.
      {R"({"data":{"message":"bad\u001b[31m\nnews\u0007)" + std::string(300, 'x') + R"("}})",
       "bad[31mnews" + std::string(200 - 11, 'x')},
      // Format and separator characters go the same way: bidirectional controls, zero-width ones, the
      // byte order mark, the line and paragraph separators.
      {R"({"data":{"message":"\u202eevil\u202c \u2066x\u2069\u200b\u200fy\ufeff\u2028z\u2029\u00ad!"}})",
       "evil xyz!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    ShortTempDir dir;
    FakeDiscord discord(dir.path(), 0);
    // This one would accept the handshake, so a client that moved on after the refusal would
    // connect successfully and fail the test.
    FakeDiscord next(dir.path(), 1);
    discord.on_handshake([&](FakePeer& peer, const RecordedFrame&) { peer.send_frame(1, c.reply); });
    auto connected = connect_discord({dir.env(), 2s});
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error(), c.error);
    ASSERT_TRUE(discord.wait_for_frames(2)) << "the refused connection is closed politely";
    EXPECT_EQ(discord.frames()[1].opcode, 2u);
    EXPECT_EQ(discord.frames()[1].payload, "{}");
    EXPECT_EQ(next.connections(), 0);
  }
}

TEST(DiscordConnect, AHandshakeWithoutAnswerEndsAtTheDeadline) {
  ShortTempDir dir;
  FakeDiscord discord(dir.path(), 0);
  // Replaces the default READY with silence. The client is connected by then, so the error differs
  // from the one for a socket nobody listens on.
  discord.on_handshake([](FakePeer&, const RecordedFrame&) {});
  auto connected = connect_discord({dir.env(), 150ms});
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error(), "Discord didn't answer");
}

// The listener belongs to another user: it must not hear our handshake.
TEST(DiscordConnect, RefusesAPeerOfAnotherUser) {
  // Changing to another user id takes root, so the test can't be set up otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  ShortTempDir dir;
  // mkdtemp creates the folder for its owner only; the child has to create its socket there after
  // giving up root.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  // The child reports through this pipe that it is listening. Without it the parent might connect
  // too early and get the expected error merely because no socket existed yet.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string path = (dir.path() / "discord-ipc-0").string();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user id is no longer root, the process may not change its
    // group. The child leaves through _exit, so it runs neither the remaining tests nor the
    // destructor that would delete the shared folder.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) _exit(2);
    (void)!write(ready[1], "r", 1);
    sleep(10);  // the parent ends this process once it has tried
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that exits early makes the read return
  // 0 instead of blocking for good.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
  close(ready[0]);
  auto connected = connect_discord({dir.env(), 1s});
  // The child is ended and reaped before the assertions, since a failing ASSERT returns from the
  // test at once and would leave it running.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error(), "Discord isn't open");
}

// A connected pair: the client's end as an IpcSocket, the far end as a plain descriptor.
struct SocketPair {
  SocketPair() {
    int fds[2];
    // Throws because the ASSERT macros return from the function and can't be used in a
    // constructor.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    client = IpcSocket(fds[0]);
    far = fds[1];
  }
  ~SocketPair() { close_far(); }
  void close_far() {
    if (far >= 0) ::close(far);
    // Marks the end as closed, so the destructor doesn't close the same number again after a test
    // has called close_far itself.
    far = -1;
  }
  void send_raw(const std::string& bytes) const {
    // A failed ASSERT here leaves only this helper; the calling test carries on. MSG_NOSIGNAL
    // turns a vanished reader into an error instead of a signal that ends the program.
    ASSERT_EQ(::send(far, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void send_frame(const std::string& payload) const { send_raw(testing::frame_bytes(1, payload)); }

  IpcSocket client{-1};
  int far = -1;
};

// An absolute deadline, generous enough that tests expecting a frame don't fail on a slow machine.
Instant soon() { return Clock::now() + 2s; }

TEST(DiscordFrames, WritesCompactJsonWithSortedKeysBehindALittleEndianHeader) {
  json::Value payload = json::Value::object();
  payload["z"] = 1;
  // Keys are given out of order at both levels to show that sorting reaches nested objects. The
  // quote, newline and control character must be escaped, while é stays as plain UTF-8.
  payload["a"] = json::Value{{"y", "q\"\n\x01 é"}, {"b", json::Value::array({true, nullptr})}};
  EXPECT_EQ(compact_sorted_json(payload), "{\"a\":{\"b\":[true,null],\"y\":\"q\\\"\\n\\u0001 é\"},\"z\":1}");
  // The explicit length of 10 is needed because the literal contains NUL bytes and would otherwise
  // end at the first one.
  EXPECT_EQ(encode_frame(IpcOpcode::Close, "{}"), std::string("\x02\0\0\0\x02\0\0\0{}", 10));
  // The length 0x0102 (258) has two different bytes, so it shows the order: 02 comes first, then
  // 01. A length below 256 couldn't tell a wrong order within the low two bytes.
  EXPECT_EQ(encode_frame(IpcOpcode::Frame, std::string(0x0102, 'x')).substr(0, 8),
            std::string("\x01\0\0\0\x02\x01\0\0", 8));
}

TEST(DiscordFrames, ReadsAFrameWhateverItsOpcode) {
  SocketPair pair;
  // The 13 bytes are the 11 of the object plus a space on either side, which the parser has to
  // accept.
  pair.send_raw(testing::frame_header(7, 13) + R"( {"evt":"X"} )");
  auto frame = read_frame(pair.client, soon());
  ASSERT_TRUE(frame.ok()) << frame.error();
  EXPECT_EQ(frame->opcode, 7u);
  EXPECT_EQ(frame->payload, json::Value::parse(R"({"evt":"X"})"));

  // Sent on the same pair, so it also shows that the first read took exactly its own frame and
  // left the stream at a frame boundary.
  pair.send_frame(std::string(128, '[') + std::string(128, ']'));
  EXPECT_TRUE(read_frame(pair.client, soon()).ok()) << "128 levels of nesting are allowed";
}

// Covers nothing at all, only blanks, text after the value, two values, a value cut short and one
// level of nesting too many. The frames themselves are complete, so the error is about the content
// and not a missing answer.
TEST(DiscordFrames, RefusesPayloadsThatAreNotOneJsonValue) {
  const std::string too_deep = std::string(129, '[') + std::string(129, ']');
  for (std::string payload : {std::string(), std::string(" "), std::string("{} x"), std::string("{}{}"),
                              std::string("{\"a\":"), too_deep}) {
    SCOPED_TRACE(payload);
    SocketPair pair;
    pair.send_frame(payload);
    auto frame = read_frame(pair.client, soon());
    ASSERT_FALSE(frame.ok());
    EXPECT_EQ(frame.error(), "Discord sent an unexpected reply");
  }
}

TEST(DiscordFrames, AcceptsAPayloadOfExactlyTheLimitAndRefusesOneByteMore) {
  SocketPair pair;
  std::string body = "{}" + std::string(IPC_MAX_BODY_BYTES - 2, ' ');
  // A frame this large may not fit into the socket's buffer, and the send then blocks until
  // someone reads. Sending from the reading thread could hang the test.
  std::thread writer([&] { pair.send_frame(body); });
  auto frame = read_frame(pair.client, soon());
  // Joined before the assertion: returning from the test with a joinable thread would terminate
  // the program.
  writer.join();
  ASSERT_TRUE(frame.ok()) << frame.error();
  EXPECT_EQ(frame->payload, json::Value::object());

  SocketPair oversize;
  // Only the header is sent, so the refusal must come from the announced length. A client that
  // waited for the body would report a missing answer instead.
  oversize.send_raw(testing::frame_header(1, IPC_MAX_BODY_BYTES + 1));
  auto refused = read_frame(oversize.client, soon());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Discord sent an unexpected reply");
}

// The stream ends at three points: before any byte, after 3 of the 8 header bytes, and after 4 of
// the 16 promised body bytes.
TEST(DiscordFrames, AStreamThatEndsMidFrameIsNoAnswer) {
  for (std::string bytes : {std::string(), testing::frame_header(1, 16).substr(0, 3),
                            testing::frame_header(1, 16) + "{\"a\""}) {
    SocketPair pair;
    pair.send_raw(bytes);
    pair.close_far();
    auto frame = read_frame(pair.client, soon());
    ASSERT_FALSE(frame.ok());
    EXPECT_EQ(frame.error(), "Discord didn't answer");
  }
}

TEST(DiscordFrames, APassedDeadlineIsNoAnswerEvenForNothing) {
  SocketPair pair;
  char unused = 0;
  // Asking for zero bytes could succeed trivially, but the passed deadline comes first. The same
  // call with time left succeeds.
  auto read = read_exact_until(pair.client, &unused, 0, Clock::now() - 1ms);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "Discord didn't answer");
  EXPECT_TRUE(read_exact_until(pair.client, &unused, 0, soon()).ok());
}

TEST(DiscordFrames, ATricklingPeerCannotStretchTheWaitPastTheDeadline) {
  SocketPair pair;
  // About six seconds of bytes at this pace; the deadline is far shorter.
  const std::string frame = testing::frame_bytes(1, "{\"nonce\":\"" + std::string(280, 'n') + "\"}");
  std::atomic<bool> done{false};
  std::thread trickler([&] {
    for (char byte : frame) {
      if (done || ::send(pair.far, &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(20ms);
    }
  });
  const auto started = Clock::now();
  auto read = read_frame(pair.client, started + 200ms);
  // Taken before the join, so the time the other thread needs to finish isn't counted.
  const auto waited = Clock::now() - started;
  // Stops the sender and joins it before any assertion can return from the test, as the thread
  // uses local variables.
  done = true;
  trickler.join();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "Discord didn't answer");
  // Well above the 200 ms deadline to allow for a busy machine, yet below the six seconds the
  // whole frame takes.
  EXPECT_LT(waited, 4s) << "the wait followed the trickle instead of the deadline";
}

TEST(DiscordFrames, AWriteToAPeerThatHasGoneFails) {
  SocketPair pair;
  pair.close_far();
  auto written = write_frame(pair.client, IpcOpcode::Frame, json::Value::object());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Discord closed the connection");
}

TEST(DiscordRequest, SkipsEventsAndOtherNoncesUntilItsOwnReply) {
  SocketPair pair;
  // The replies are queued before the request is sent, which works because the socket buffers
  // them. Four must be skipped: one without a nonce, one with another nonce, one whose nonce is a
  // number and one that isn't an object.
  pair.send_frame(R"({"evt":"ACTIVITY_JOIN","data":{}})");
  pair.send_frame(R"({"nonce":"tolvo-1","evt":null})");
  pair.send_frame(R"({"nonce":7})");
  pair.send_frame(R"("tolvo-2")");
  pair.send_frame(R"({"nonce":"tolvo-2","evt":null,"data":{"ok":true}})");
  json::Value request = json::Value::object();
  request["cmd"] = "SET_ACTIVITY";
  // The nonce passed to send_request must replace this one, as the bytes read back below confirm.
  request["nonce"] = "stale";
  auto reply = send_request(pair.client, request, "tolvo-2", 2s);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ((*reply)["data"]["ok"], true);

  std::string written(256, '\0');
  ssize_t n = ::recv(pair.far, written.data(), written.size(), 0);
  // More than a bare header must have arrived, which also keeps the subtraction of 8 below from
  // going negative.
  ASSERT_GT(n, 8);
  EXPECT_EQ(written.substr(8, static_cast<std::size_t>(n) - 8), R"({"cmd":"SET_ACTIVITY","nonce":"tolvo-2"})");
  EXPECT_EQ(written[0], '\x01');
}

TEST(DiscordRequest, NoMatchingReplyByTheDeadlineIsNoAnswer) {
  SocketPair pair;
  pair.send_frame(R"({"nonce":"other"})");
  const auto started = Clock::now();
  auto reply = send_request(pair.client, json::Value::object(), "tolvo-1", 150ms);
  // The unrelated reply must not end the wait early, so the full 150 ms have to pass.
  EXPECT_GE(Clock::now() - started, 150ms);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Discord didn't answer");
}

TEST(DiscordRequest, CloseFrameCarriesAnEmptyObjectAndNeverFails) {
  SocketPair pair;
  send_close_frame(pair.client);
  std::string written(64, '\0');
  // Eight header bytes and the two of "{}".
  ASSERT_EQ(::recv(pair.far, written.data(), written.size(), 0), 10);
  EXPECT_EQ(written.substr(0, 10), std::string("\x02\0\0\0\x02\0\0\0{}", 10));
  pair.close_far();
  send_close_frame(pair.client);  // to a peer that has gone: no signal, no failure
}

}  // namespace
}  // namespace tolvo::discord_ipc
