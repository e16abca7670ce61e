/*
 * Tests the session token commands against the in-memory store. The form check is tested alone
 * first; after that a fixture drives storing, reading and deleting, and looks at the item directly
 * to confirm what the commands did. The store's failure switches show how its errors are turned
 * into application errors. The order within a test matters, since the fixture's store carries its
 * items and switches from one step to the next.
 */
#include <gtest/gtest.h>

#include "platform/keychain/memory_store.hpp"
#include "src/commands/session_token.hpp"

namespace tolvo::commands {
namespace {

using keychain::MemorySecretStore;
using keychain::SecretString;

TEST(SessionTokenForm, AcceptsOnlyOneTo4096VisibleAsciiBytes) {
  struct Case {
    std::string token;
    bool valid;
  };
  // The cases sit on both sides of each limit: lengths 0, 1, 4096 and 4097, and codes 33 ("!") and
  // 126 ("~") against the space at 32 and delete at 127. The text with a null byte gives its
  // length of 5, because the literal would otherwise end at the null.
  const Case cases[] = {
      {"abc.DEF-123_~!", true},
      {"!", true},
      {"~", true},
      {std::string(4096, 'a'), true},
      {std::string(4097, 'a'), false},
      {"", false},
      {"two words", false},
      {"tab\there", false},
      {"line\n", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {"caf\xc3\xa9", false},  // é: bytes above 126
      {"\x80", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_session_token(c.token), c.valid) << "token of " << c.token.size() << " bytes";
  }
}

// Every test has a store of its own, so no item or failure switch carries over to another test.
class SessionTokenStore : public ::testing::Test {
 protected:
  // The token as the store holds it, read past the commands.
  std::optional<std::string> stored() {
    auto entry = store.entry(session_token_service, session_token_account);
    auto secret = (*entry)->get();
    if (!*secret) return std::nullopt;
    return std::string((*secret)->view());
  }
  // Writes straight to the item, so a test can plant bytes that the storing command would refuse.
  void put(std::string_view bytes) {
    ASSERT_TRUE((*store.entry(session_token_service, session_token_account))->set(bytes).ok());
  }
  // Reads through the command and reports a failure with its text, so that an error is not
  // mistaken for an absent token.
  std::optional<std::string> read_command() {
    auto token = session_token(store);
    EXPECT_TRUE(token.ok()) << (token.ok() ? "" : token.error().text());
    if (!token.ok() || !*token) return std::nullopt;
    return std::string((*token)->view());
  }

  MemorySecretStore store;
};

TEST_F(SessionTokenStore, NoItemReadsAsNoneAndDeletingNothingSucceeds) {
  auto token = session_token(store);
  ASSERT_TRUE(token.ok());
  EXPECT_FALSE(token->has_value());

  EXPECT_TRUE(store_session_token(store, std::nullopt).ok());
  EXPECT_EQ(store.item_count(), 0u);
}

TEST_F(SessionTokenStore, StoredTokenReadsBackAndNoneDeletesIt) {
  ASSERT_TRUE(store_session_token(store, SecretString("tok.en-1")).ok());
  EXPECT_EQ(stored(), "tok.en-1") << "service tolvo-ondel, account session";
  EXPECT_EQ(read_command(), "tok.en-1");

  ASSERT_TRUE(store_session_token(store, SecretString("tok.en-2")).ok());
  EXPECT_EQ(read_command(), "tok.en-2") << "writing replaces the secret";
  EXPECT_EQ(store.item_count(), 1u);

  ASSERT_TRUE(store_session_token(store, std::nullopt).ok());
  EXPECT_EQ(read_command(), std::nullopt);
}

TEST_F(SessionTokenStore, LongestTokenIsStored) {
  const std::string longest(4096, 'Z');
  ASSERT_TRUE(store_session_token(store, SecretString(longest)).ok());
  EXPECT_EQ(read_command(), longest);
}

// An empty token is among the refused ones: only nullopt asks for deletion, so an empty string
// must not remove the item.
TEST_F(SessionTokenStore, TokenOfTheWrongFormIsRefusedAndLeavesTheItem) {
  put("kept");
  for (const std::string& bad : {std::string(), std::string("a b"), std::string("a\tb"), std::string("\xc3\xa9"),
                                std::string(4097, 'a')}) {
    auto result = store_session_token(store, SecretString(bad));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), AppError::runtime("that session token is not valid"));
    EXPECT_EQ(stored(), "kept");
  }
}

// The prefix tells which step failed: "unavailable" when no entry could be opened, "read failed"
// or "write failed" when the operation on it did. Deleting counts as a write.
TEST_F(SessionTokenStore, FailuresBecomeRuntimeErrorsWithTheStoresText) {
  put("secret-token");

  store.fail_entries("no Secret Service on the bus");
  EXPECT_EQ(session_token(store).error(), AppError::runtime("keychain unavailable: no Secret Service on the bus"));
  EXPECT_EQ(store_session_token(store, SecretString("new-token")).error(),
            AppError::runtime("keychain unavailable: no Secret Service on the bus"));
  EXPECT_EQ(store_session_token(store, std::nullopt).error(),
            AppError::runtime("keychain unavailable: no Secret Service on the bus"));
  // Has to be cleared first, since a failing entry() would end the commands before they reach the
  // operations tested next.
  store.fail_entries(std::nullopt);

  store.fail_operations("collection is locked");
  EXPECT_EQ(session_token(store).error(), AppError::runtime("keychain read failed: collection is locked"));
  EXPECT_EQ(store_session_token(store, SecretString("new-token")).error(),
            AppError::runtime("keychain write failed: collection is locked"));
  EXPECT_EQ(store_session_token(store, std::nullopt).error(),
            AppError::runtime("keychain write failed: collection is locked"));
  store.fail_operations(std::nullopt);

  // The old token is still there, so neither the failed writes nor the failed deletions changed
  // it.
  EXPECT_EQ(stored(), "secret-token");
}

TEST_F(SessionTokenStore, SecretThatIsNotUtf8IsAReadFailureThatDoesNotShowTheBytes) {
  put("tok\xff\xfe");
  auto token = session_token(store);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(token.error().text(), "keychain read failed: the stored secret is not valid UTF-8 text");
  // The IPC text is a general message with a code; the detail about the stored secret stays in the
  // error itself.
  EXPECT_EQ(to_ipc_error(token.error()), "Something went wrong. Try again. (E_RUNTIME)");
}

TEST_F(SessionTokenStore, TokenReadBackIsReturnedUnchanged) {
  // Only storing checks the form; whatever another tool left in the item comes back as it is.
  put(" spaced token \xc3\xa9 ");
  // The spaces and the é would fail the form check, but the bytes are valid UTF-8, which is what
  // reading asks for.
  EXPECT_EQ(read_command(), " spaced token \xc3\xa9 ");
}

}  // namespace
}  // namespace tolvo::commands
