// The session token through the real Secret Service: a keyring daemon on a private session bus.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/keychain/libsecret_store.hpp"
#include "src/commands/session_token.hpp"
#include "tests/keychain/private_session_bus.hpp"

namespace tolvo::commands {
namespace {

using keychain::LibsecretStore;
using keychain::SecretString;

// Googletest owns the environment once it is registered; the pointer is kept so that tests can
// query its state and its folder.
auto* const environment = static_cast<testing::SessionBusEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testing::SessionBusEnvironment(/*with_keyring=*/true)));

// Each test gets its own store object, but all of them talk to one keyring, so items outlive a
// test unless they are deleted.
class SecretServiceToken : public ::testing::Test {
 protected:
  void SetUp() override {
    // The macro returns from SetUp() when it skips or fails, and googletest then leaves out the
    // test body, so no test runs without its bus.
    TOLVO_REQUIRE_SESSION_BUS(environment);
    // Each test starts without the item, whatever an earlier one left.
    ASSERT_TRUE(store_session_token(store, std::nullopt).ok());
  }

  // Maps both a failed read and an absent item to nullopt; a failed one also marks the test as
  // failed.
  std::optional<std::string> read() {
    auto token = session_token(store);
    EXPECT_TRUE(token.ok()) << (token.ok() ? "" : token.error().text());
    if (!token.ok() || !*token) return std::nullopt;
    return std::string((*token)->view());
  }

  LibsecretStore store;
};

TEST_F(SecretServiceToken, StoreReadReplaceAndDelete) {
  EXPECT_EQ(read(), std::nullopt) << "no item reads as none";

  ASSERT_TRUE(store_session_token(store, SecretString("first.token-1")).ok());
  EXPECT_EQ(read(), "first.token-1");
  ASSERT_TRUE(store_session_token(store, SecretString("second.token-2")).ok());
  EXPECT_EQ(read(), "second.token-2");

  ASSERT_TRUE(store_session_token(store, std::nullopt).ok());
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_TRUE(store_session_token(store, std::nullopt).ok()) << "deleting nothing succeeds";
}

TEST_F(SecretServiceToken, LongestTokenRoundTrips) {
  std::string longest;
  // Cycles through the codes 33 to 126, every visible ASCII character: i = 93 gives 126 and i = 94
  // starts again at 33.
  for (int i = 0; i < 4096; ++i) longest.push_back(static_cast<char>(33 + i % 94));
  ASSERT_TRUE(store_session_token(store, SecretString(longest)).ok());
  EXPECT_EQ(read(), longest);
}

TEST_F(SecretServiceToken, ItemIsTheGenericPasswordOfServiceAndAccount) {
  // Written past the command, as another tool would: the command finds it by the two attributes.
  auto entry = store.entry("tolvo-ondel", "session");
  ASSERT_TRUE(entry.ok()) << entry.error();
  ASSERT_TRUE((*entry)->set("set-elsewhere").ok());
  EXPECT_EQ(read(), "set-elsewhere");

  // The service is the same and only the account differs, so finding nothing shows that the lookup
  // uses both attributes.
  auto other_account = store.entry("tolvo-ondel", "someone-else");
  ASSERT_TRUE(other_account.ok());
  auto nothing = (*other_account)->get();
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(nothing->has_value());
}

TEST_F(SecretServiceToken, SecretThatIsNotUtf8FailsTheRead) {
  auto entry = store.entry("tolvo-ondel", "session");
  ASSERT_TRUE(entry.ok()) << entry.error();
  // The bytes 0xff and 0xfe never occur in valid UTF-8. Writing through the entry gets them past
  // the form check of the storing command.
  ASSERT_TRUE((*entry)->set("bad\xff\xfe").ok());
  auto token = session_token(store);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().text(), "keychain read failed: the stored secret is not valid UTF-8 text");
}

TEST_F(SecretServiceToken, TokenIsNotWrittenInTheClearToAnyFile) {
  const std::string token = "plain-text-probe-0123456789";
  ASSERT_TRUE(store_session_token(store, SecretString(token)).ok());
  std::size_t files = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(environment->bus().root())) {
    // Passes over folders and the bus socket, which have no contents to read.
    if (!item.is_regular_file()) continue;
    ++files;
    std::ifstream in(item.path(), std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents.find(token), std::string::npos) << item.path();
  }
  // Without this count the test would pass even if the search had met no file at all.
  EXPECT_GT(files, 0u) << "the keyring daemon keeps its keyring under the folder searched";
}

}  // namespace
}  // namespace tolvo::commands
