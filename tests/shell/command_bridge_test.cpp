// The native end of the bridge against a recording host: what goes back to which page, and when.
#include "platform/shell/bridge/command_bridge.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "build_config.hpp"

namespace tolvo::shell {
namespace {

using namespace std::chrono_literals;

// Plays the windows and the main loop. Dispatched work waits in queue_ until the test drains it,
// and each script is recorded as label#generation: script. Only the queue is locked, so run_script
// has to be called on the thread that drains.
class RecordingHost : public PageHost {
 public:
  // Asynchronous handlers reply from worker threads, hence the lock and the wake-up for a waiting
  // drain.
  void dispatch(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    posted_.notify_all();
  }
  void run_script(const PageRef& page, const std::string& script) override {
    scripts.push_back(page.label + "#" + std::to_string(page.generation) + ": " + script);
  }
  std::vector<PageRef> pages(const std::string* label) override {
    std::vector<PageRef> out;
    for (const auto& page : open_pages) {
      // A null label selects all the open pages.
      if (!label || *label == page.label) out.push_back(page);
    }
    return out;
  }
  // Runs posted work as the main loop would, waiting up to a second for `count` items.
  void drain(std::size_t count = 0) {
    std::unique_lock lock(mutex_);
    // Running out of time is not an error here: whatever has arrived is run, and the caller's
    // check on scripts reports what is missing. With a count of 0 there is no wait.
    posted_.wait_for(lock, 1s, [&] { return queue_.size() >= count; });
    // The work is taken out and the lock released before anything runs, because an item may
    // dispatch again and would deadlock on this mutex. Work added that way stays for the next
    // drain.
    auto work = std::move(queue_);
    queue_.clear();
    lock.unlock();
    for (auto& item : work) item();
  }

  // There is no panel page in this list, yet a call from panel is answered: replies go to the page
  // that called, while events go to the pages listed here.
  std::vector<PageRef> open_pages{{"main", 1}, {"overlay", 1}};
  std::vector<std::string> scripts;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

constexpr std::string_view app_page = "tolvo-app://localhost/index.html";

class CommandBridgeTest : public ::testing::Test {
 protected:
  // Sends one message as the given page and returns the last script it led to, or an empty string
  // if none came within the second drain waits. Earlier scripts are dropped first, so a result
  // cannot stem from a previous call.
  std::string call(const std::string& message, const std::string& label = "main",
                   std::string_view url = app_page) {
    host.scripts.clear();
    auto received = bridge.receive({label, 1}, url, message);
    EXPECT_TRUE(received.ok()) << received.error();
    host.drain(1);
    return host.scripts.empty() ? "" : host.scripts.back();
  }

  RecordingHost host;
  // Declared after host, which it uses by reference, so it is built after it and destroyed before
  // it.
  CommandBridge bridge{host, PermissionTable::build(build::api_origin)};
};

TEST_F(CommandBridgeTest, AnswersOnTheCallbackOrTheErrorCallback) {
  bridge.add_command("snapshot", [](const Invocation& call, Responder reply) {
    reply.resolve(json::Value{{"label", call.page.label}, {"payload", call.payload}});
  });
  bridge.add_command("hide_panel", [](const Invocation&, Responder reply) { reply.reject("no panel (E_RUNTIME)"); });
  // Resolving runs callback 7 and rejecting runs callback 8. The value is JSON inside a quoted
  // script string, which is why its quotes appear escaped. A missing payload and a null one both
  // reach the handler as an empty object.
  EXPECT_EQ(call(R"({"cmd":"snapshot","callback":7,"error":8})"),
            R"(main#1: window.__TOLVO_SHELL__.run(7,JSON.parse("{\"label\":\"main\",\"payload\":{}}")))");
  EXPECT_EQ(call(R"({"cmd":"snapshot","callback":7,"error":8,"payload":null})", "overlay"),
            R"(overlay#1: window.__TOLVO_SHELL__.run(7,JSON.parse("{\"label\":\"overlay\",\"payload\":{}}")))");
  EXPECT_EQ(call(R"({"cmd":"hide_panel","callback":7,"error":8,"payload":{}})"),
            R"(main#1: window.__TOLVO_SHELL__.run(8,JSON.parse("\"no panel (E_RUNTIME)\"")))");
}

TEST_F(CommandBridgeTest, RechecksTheAllowlistAfterReceipt) {
  bool ran = false;
  bridge.add_command("snapshot", [&](const Invocation&, Responder reply) {
    ran = true;
    reply.resolve(nullptr);
  });
  // The three messages below get this same text whatever they asked for: a payload snapshot does
  // not take, a name that is not a string, and a name off the list.
  const std::string refused = R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command blocked not found\"")))";
  // Messages that never passed the page-side hook.
  EXPECT_EQ(call(R"({"cmd":"snapshot","callback":1,"error":2,"payload":{"x":1}})"), refused);
  EXPECT_EQ(call(R"({"cmd":["snapshot"],"callback":1,"error":2})"), refused);
  EXPECT_EQ(call(R"({"cmd":"blocked","callback":1,"error":2,"payload":{}})"), refused);
  EXPECT_FALSE(ran);
  // This one gets past the allowlist but has no handler, so the answer names the command.
  EXPECT_EQ(call(R"({"cmd":"quit_app","callback":1,"error":2,"payload":{}})"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command quit_app not found\"")))");
}

TEST_F(CommandBridgeTest, ChecksPluginCommandsAgainstTheCallingWindow) {
  int closes = 0;
  bridge.add_plugin_command("plugin:window|close", [&](const Invocation&, Responder reply) {
    ++closes;
    reply.resolve(nullptr);
  });
  const std::string message = R"({"cmd":"plugin:window|close","callback":1,"error":2,"payload":{}})";
  // The label and the page address both count: panel is refused on an app page, and main is
  // refused on a foreign one. Only main on an app page reaches the handler.
  EXPECT_EQ(call(message, "panel"),
            R"(panel#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command plugin:window|close not allowed by ACL\"")))");
  EXPECT_EQ(call(message, "main", "https://example.com/"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command plugin:window|close not allowed by ACL\"")))");
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(call(message, "main"), R"(main#1: window.__TOLVO_SHELL__.run(1,JSON.parse("null")))");
  EXPECT_EQ(closes, 1);
  // A plugin command without a handler gets a message of its own, distinct from the permission
  // refusal.
  EXPECT_EQ(call(R"({"cmd":"plugin:tray|new","callback":1,"error":2})"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command plugin:tray|new is not available in this shell\"")))");
}

TEST_F(CommandBridgeTest, ServesOwnCommandsToAppPagesOnly) {
  bridge.add_command("snapshot", [](const Invocation&, Responder reply) { reply.resolve(nullptr); });
  // The command is registered and the window is main, so the page address alone causes the
  // refusal.
  EXPECT_EQ(call(R"({"cmd":"snapshot","callback":1,"error":2})", "main", "https://example.com/"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command snapshot not allowed by ACL\"")))");
}

TEST_F(CommandBridgeTest, AsyncHandlersRunOnWorkersAndAnswerOnTheMainThread) {
  std::thread::id worker;
  bridge.add_async_command("history", [&](const Invocation&, Responder reply) {
    // Written before the reply is dispatched and read after the drain; the host's mutex between
    // the two makes the plain variable fine to share.
    worker = std::this_thread::get_id();
    reply.resolve_json(R"([{"id":"a"}])");
  });
  EXPECT_EQ(call(R"({"cmd":"history","callback":3,"error":4})"),
            R"(main#1: window.__TOLVO_SHELL__.run(3,JSON.parse("[{\"id\":\"a\"}]")))");
  EXPECT_NE(worker, std::this_thread::get_id());
}

// Update checks that wait on a stalled server (more of them than a fixed set of workers would hold) do not
// keep another call from its answer.
TEST_F(CommandBridgeTest, AsyncHandlersThatWaitHoldBackNoOtherCall) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  bridge.add_async_command("check_update", [&](const Invocation&, Responder reply) {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
    reply.resolve(nullptr);
  });
  bridge.add_async_command("session_token", [](const Invocation&, Responder reply) { reply.resolve("token"); });
  constexpr int stalled = 6;
  for (int i = 0; i < stalled; ++i) {
    // Each call is accepted at once although its handler blocks. The handlers hold references to
    // this test's locals, so they have to be released before it ends.
    ASSERT_TRUE(bridge.receive({"main", 1}, app_page, R"({"cmd":"check_update","callback":1,"error":2})").ok());
  }
  // If the waiting handlers held this call back, drain would give up after a second and the result
  // would be an empty string.
  EXPECT_EQ(call(R"({"cmd":"session_token","callback":3,"error":4})"),
            R"(main#1: window.__TOLVO_SHELL__.run(3,JSON.parse("\"token\"")))");
  {
    // Setting the flag under the mutex keeps a worker from missing the wake-up between testing the
    // flag and going to sleep.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  host.scripts.clear();
  // One drain may run several answers or just one, so this takes up to six rounds and stops early
  // once all six are in.
  for (int i = 0; i < stalled && host.scripts.size() < stalled; ++i) host.drain(1);
  EXPECT_EQ(host.scripts.size(), stalled) << "every stalled check answers once released";
}

TEST_F(CommandBridgeTest, AHandlerThatNeverAnswersStillEndsTheCall) {
  // The unused Responder is destroyed when the handler returns, and that sends the error reply. A
  // handler that throws ends the same way, and its exception text does not reach the page.
  bridge.add_command("hold_overlay", [](const Invocation&, Responder) {});
  bridge.add_command("clear_history", [](const Invocation&, Responder) { throw std::runtime_error("boom"); });
  // The first reply wins; the second resolve and the reject are dropped.
  bridge.add_command("show_main", [](const Invocation&, Responder reply) {
    reply.resolve(1);
    reply.resolve(2);
    reply.reject("late");
  });
  EXPECT_EQ(call(R"({"cmd":"hold_overlay","callback":1,"error":2})"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command hold_overlay ended without a reply\"")))");
  EXPECT_EQ(call(R"({"cmd":"clear_history","callback":1,"error":2})"),
            R"(main#1: window.__TOLVO_SHELL__.run(2,JSON.parse("\"Command clear_history ended without a reply\"")))");
  call(R"({"cmd":"show_main","callback":1,"error":2})");
  // Runs anything still queued, so an extra reply would show up in the list.
  host.drain();
  EXPECT_EQ(host.scripts, std::vector<std::string>{R"(main#1: window.__TOLVO_SHELL__.run(1,JSON.parse("1")))"});
}

TEST_F(CommandBridgeTest, RefusesMessagesNothingCouldAnswer) {
  // Without two valid ids there is no callback to report an error to, so receive itself fails. Ids
  // must be whole numbers of at most 32 bits: 4294967296 is 2 to the power 32, one too many. The
  // last message has good ids but is refused for its repeated key.
  for (const char* message : {"not json", "[]", R"({"cmd":"snapshot"})", R"({"cmd":"snapshot","callback":1})",
                              R"({"cmd":"snapshot","callback":-1,"error":2})",
                              R"({"cmd":"snapshot","callback":4294967296,"error":2})",
                              R"({"cmd":"snapshot","callback":1.5,"error":2})",
                              R"({"cmd":"snapshot","cmd":"x","callback":1,"error":2})"}) {
    EXPECT_FALSE(bridge.receive({"main", 1}, app_page, message).ok()) << message;
  }
}

TEST_F(CommandBridgeTest, ChannelsAndEventsReachTheirPages) {
  bridge.add_async_command("install_update", [](const Invocation& call, Responder reply) {
    // The payload value __CHANNEL__:99 names callback 99, and what is sent on the channel runs
    // there, apart from the command's own callback 1.
    auto channel = call.channel("progress");
    ASSERT_TRUE(channel.ok());
    channel->send(json::Value{{"event", "installing"}});
    reply.resolve(nullptr);
  });
  host.scripts.clear();
  ASSERT_TRUE(bridge.receive({"main", 1}, app_page,
                             R"({"cmd":"install_update","callback":1,"error":2,"payload":{"progress":"__CHANNEL__:99"}})")
                  .ok());
  // Waits for both the progress message and the answer, which have to arrive in the order they
  // were sent.
  host.drain(2);
  EXPECT_EQ(host.scripts, (std::vector<std::string>{
                              R"(main#1: window.__TOLVO_SHELL__.run(99,JSON.parse("{\"event\":\"installing\"}")))",
                              R"(main#1: window.__TOLVO_SHELL__.run(1,JSON.parse("null")))"}));

  host.scripts.clear();
  // emit_to reaches only the named page, while emit reaches each open page in the order of
  // open_pages. The name with a space and an exclamation mark is not delivered, so the first two
  // calls account for all three scripts.
  bridge.emit_to("overlay", "ondel://overlay-closing", json::Value::object());
  bridge.emit("tolvo://conceal", true);
  bridge.emit("bad event!", true);
  host.drain(2);
  EXPECT_EQ(host.scripts,
            (std::vector<std::string>{
                R"(overlay#1: window.__TOLVO_SHELL__.deliver("ondel://overlay-closing",JSON.parse("{}")))",
                R"(main#1: window.__TOLVO_SHELL__.deliver("tolvo://conceal",JSON.parse("true")))",
                R"(overlay#1: window.__TOLVO_SHELL__.deliver("tolvo://conceal",JSON.parse("true")))"}));
}

}  // namespace
}  // namespace tolvo::shell
