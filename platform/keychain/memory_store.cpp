/*
 * Keeps secrets in a map keyed by service and account. Entries hold a reference to the store and a
 * key, not a secret, so two entries with equal keys work on the same item. The store's mutex
 * guards the map and both failure texts, and each operation checks its failure text before it
 * touches the map.
 */
#include "platform/keychain/memory_store.hpp"

namespace tolvo::keychain {

class MemorySecretStore::Entry final : public SecretEntry {
 public:
  Entry(MemorySecretStore& store, Key key) : store_(store), key_(std::move(key)) {}

  Result<std::optional<SecretString>, std::string> get() override {
    std::lock_guard lock(store_.mutex_);
    if (store_.operation_failure_) return Err{*store_.operation_failure_};
    auto it = store_.items_.find(key_);
    if (it == store_.items_.end()) return std::optional<SecretString>();
    // SecretString cannot be copied, so a new one is built from the bytes and the stored one stays
    // in place.
    return std::optional<SecretString>(SecretString(it->second.view()));
  }

  Result<void, std::string> set(std::string_view secret) override {
    std::lock_guard lock(store_.mutex_);
    if (store_.operation_failure_) return Err{*store_.operation_failure_};
    // When an item exists, the move assignment zeros the old secret's bytes before taking the new
    // buffer.
    store_.items_.insert_or_assign(key_, SecretString(secret));
    return Ok{};
  }

  Result<bool, std::string> remove() override {
    std::lock_guard lock(store_.mutex_);
    if (store_.operation_failure_) return Err{*store_.operation_failure_};
    return store_.items_.erase(key_) > 0;
  }

 private:
  MemorySecretStore& store_;
  Key key_;
};

Result<std::unique_ptr<SecretEntry>, std::string> MemorySecretStore::entry(std::string_view service,
                                                                           std::string_view account) {
  std::lock_guard lock(mutex_);
  if (entry_failure_) return Err{*entry_failure_};
  return std::unique_ptr<SecretEntry>(std::make_unique<Entry>(*this, Key(service, account)));
}

void MemorySecretStore::fail_entries(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  entry_failure_ = std::move(text);
}

// Read at each operation, so it also affects entries made earlier; nullopt ends the failure.
void MemorySecretStore::fail_operations(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  operation_failure_ = std::move(text);
}

std::size_t MemorySecretStore::item_count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace tolvo::keychain
