// A session bus on which no Secret Service runs: the token commands fail clearly and nothing is written
// anywhere instead.
#include <gtest/gtest.h>

#include "platform/keychain/libsecret_store.hpp"
#include "src/commands/session_token.hpp"
#include "tests/keychain/private_session_bus.hpp"

namespace tolvo::commands {
namespace {

// Registered during static initialization, before the tests run. Googletest takes ownership of the
// environment and deletes it, so this pointer is just for looking at it.
auto* const environment = static_cast<testing::SessionBusEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testing::SessionBusEnvironment(/*with_keyring=*/false)));

TEST(NoSecretService, ReadAndWriteFailAsKeychainUnavailable) {
  TOLVO_REQUIRE_SESSION_BUS(environment);
  keychain::LibsecretStore store;

  auto read = session_token(store);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind(), ErrorKind::Runtime);
  EXPECT_TRUE(read.error().text().starts_with("keychain unavailable: ")) << read.error().text();
  // The text must name the bus name that nobody owns, which ties the failure to the absent service
  // and not to some other fault.
  EXPECT_NE(read.error().text().find("org.freedesktop.secrets"), std::string::npos) << read.error().text();

  // The second round passes no token, which asks for deletion. That must fail too, and not pass as
  // "nothing to delete".
  for (auto token : {std::optional<std::string>("a-token"), std::optional<std::string>()}) {
    auto secret = token ? std::optional<keychain::SecretString>(keychain::SecretString(*token)) : std::nullopt;
    auto written = store_session_token(store, std::move(secret));
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().text().starts_with("keychain unavailable: ")) << written.error().text();
  }
}

}  // namespace
}  // namespace tolvo::commands
