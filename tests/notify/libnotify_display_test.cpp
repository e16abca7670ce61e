// Notifications through libnotify to a fake notification server on a private session bus.
#include <gtest/gtest.h>

#include "platform/notify/libnotify_display.hpp"
#include "platform/notify/notification_worker.hpp"
#include "src/commands/notify.hpp"
#include "tests/keychain/private_session_bus.hpp"
#include "tests/notify/fake_notification_server.hpp"

namespace tolvo::notify {
namespace {

using Call = testing::FakeNotificationServer::Call;

// GoogleTest takes ownership of the environment, so this pointer is never deleted here.
// Registering it in a static initializer puts it in place before the tests run.
auto* const environment = static_cast<testing::SessionBusEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testing::SessionBusEnvironment(/*with_keyring=*/false)));

constexpr const char* app_name = "Tolvo Test";

// One server for all the tests, as a desktop has: libnotify keeps its connection for the process.
class LibnotifyDisplayTest : public ::testing::Test {
 protected:
  // Suite teardown comes before the teardown of global environments, so the server leaves while
  // its bus is still there. Left to static destruction, it would go after it.
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    TOLVO_REQUIRE_SESSION_BUS(environment);
    // The first test starts the server and later ones reuse it. If starting fails, the pointer
    // stays empty, this test's body is skipped and the next test tries again.
    if (!shared_server) {
      auto started = testing::FakeNotificationServer::start(environment->bus().address());
      ASSERT_TRUE(started.ok()) << started.error();
      shared_server = std::move(*started);
    }
    server = shared_server.get();
    // Calls and capabilities outlast a test because the server is shared. Without this reset,
    // wait_for(1) could return at once with a call from the test before.
    server->forget_calls();
    server->set_capabilities({"body", "body-markup"});
  }

  static inline std::unique_ptr<testing::FakeNotificationServer> shared_server;
  testing::FakeNotificationServer* server = nullptr;
};

// Title and body both contain markup characters, so the test shows that only the body is escaped:
// & stays as it is in the title and becomes &amp; in the body.
TEST_F(LibnotifyDisplayTest, BodyIsEscapedForAServerThatReadsMarkup) {
  LibnotifyDisplay display(app_name);
  auto shown = display.show(Notification{"Title <b>& co", "a < b & \"c\" <i>x</i>"});
  ASSERT_TRUE(shown.ok()) << shown.error();
  EXPECT_EQ(server->wait_for(1),
            (std::vector<Call>{{app_name, "Title <b>& co", "a &lt; b &amp; &quot;c&quot; &lt;i&gt;x&lt;/i&gt;"}}))
      << "the title is plain text by the protocol and goes unchanged";
}

TEST_F(LibnotifyDisplayTest, BodyGoesAsWrittenToAServerWithoutMarkup) {
  server->set_capabilities({"body"});
  LibnotifyDisplay display(app_name);
  ASSERT_TRUE(display.show(Notification{"T", "a < b & c"}).ok());
  ASSERT_TRUE(display.show(Notification{"No body", std::nullopt}).ok());
  // Each stray byte becomes one U+FFFD. \xc3 opens a two-byte sequence that the following space
  // does not complete, and that space must survive.
  ASSERT_TRUE(display.show(Notification{"bad \xff title", "bad \xc3 body"}).ok()) << "D-Bus needs valid UTF-8";
  EXPECT_EQ(server->wait_for(3), (std::vector<Call>{{app_name, "T", "a < b & c"},
                                                    {app_name, "No body", ""},
                                                    {app_name, "bad \uFFFD title", "bad \uFFFD body"}}));
}

TEST_F(LibnotifyDisplayTest, CommandToWorkerToServerInOrder) {
  NotificationWorker worker(std::make_unique<LibnotifyDisplay>(app_name));
  commands::notify(worker, "First", std::string("Mod call"), std::string("My Server"));
  // The title is empty once its line break is removed, so nothing is posted. Had it been, it would
  // reach the server ahead of "Second" and the comparison below would fail.
  commands::notify(worker, "\n", std::string("never shown"), std::nullopt);
  commands::notify(worker, "Second", std::nullopt, std::nullopt);
  EXPECT_EQ(server->wait_for(2), (std::vector<Call>{{app_name, "First", "Mod call\nFrom My Server"},
                                                    {app_name, "Second", ""}}));
}

}  // namespace
}  // namespace tolvo::notify
