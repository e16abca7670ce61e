/*
 * Checks the in-memory secret store through the handles that entry() gives out. The tests cover
 * the life of one item, separation by service and account, and the two switches that make calls
 * fail on request. The open() and read() helpers unwrap the nested results, so a test compares
 * plain optional strings.
 */
#include <gtest/gtest.h>

#include "platform/keychain/memory_store.hpp"

namespace tolvo::keychain {
namespace {

// Moves the handle out of the result, so the caller owns it, often just for one expression.
std::unique_ptr<SecretEntry> open(MemorySecretStore& store, std::string_view service, std::string_view account) {
  auto entry = store.entry(service, account);
  EXPECT_TRUE(entry.ok());
  return std::move(*entry);
}

// The outer result tells whether the read worked, the inner optional whether an item exists. The
// text is copied because the secret it views ends with this function.
std::optional<std::string> read(SecretEntry& entry) {
  auto secret = entry.get();
  EXPECT_TRUE(secret.ok());
  if (!*secret) return std::nullopt;
  return std::string((*secret)->view());
}

TEST(MemorySecretStore, SetGetReplaceAndRemoveOneItem) {
  MemorySecretStore store;
  auto entry = open(store, "svc", "acct");

  EXPECT_EQ(read(*entry), std::nullopt);
  ASSERT_TRUE(entry->set("first").ok());
  EXPECT_EQ(read(*entry), "first");
  ASSERT_TRUE(entry->set("second").ok());
  EXPECT_EQ(read(*open(store, "svc", "acct")), "second") << "a new handle sees the same item";
  EXPECT_EQ(store.item_count(), 1u);

  auto removed = entry->remove();
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(*removed);
  EXPECT_EQ(read(*entry), std::nullopt);

  auto removed_again = entry->remove();
  ASSERT_TRUE(removed_again.ok());
  EXPECT_FALSE(*removed_again) << "deleting nothing is reported apart from a failure";
}

TEST(MemorySecretStore, ItemsAreKeptApartByServiceAndAccount) {
  MemorySecretStore store;
  // Each item shares a service or an account with another, so a store keyed by service alone would
  // let "2" overwrite "1".
  ASSERT_TRUE(open(store, "svc", "a")->set("1").ok());
  ASSERT_TRUE(open(store, "svc", "b")->set("2").ok());
  ASSERT_TRUE(open(store, "other", "a")->set("3").ok());
  EXPECT_EQ(read(*open(store, "svc", "a")), "1");
  EXPECT_EQ(read(*open(store, "svc", "b")), "2");
  EXPECT_EQ(read(*open(store, "other", "a")), "3");
}

TEST(MemorySecretStore, InjectedFailuresChangeNothing) {
  MemorySecretStore store;
  auto entry = open(store, "svc", "acct");
  ASSERT_TRUE(entry->set("kept").ok());

  store.fail_operations("locked");
  EXPECT_EQ(entry->get().error(), "locked");
  EXPECT_EQ(entry->set("new").error(), "locked");
  EXPECT_EQ(entry->remove().error(), "locked");
  store.fail_operations(std::nullopt);
  // With the failures switched off again, the old value shows that neither the failed set nor the
  // failed remove reached the item.
  EXPECT_EQ(read(*entry), "kept");

  // This switch acts one step earlier: entry() itself fails and there is no handle to call.
  store.fail_entries("no service");
  auto failed = store.entry("svc", "acct");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no service");
}

}  // namespace
}  // namespace tolvo::keychain
