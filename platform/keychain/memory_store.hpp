// A secret store held in this process's memory, for tests of the code that uses a store. It can be told
// to fail, so that callers' error paths can be tested.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain/secret_store.hpp"

namespace tolvo::keychain {

class MemorySecretStore final : public SecretStore {
 public:
  // Entries refer to the store, which must outlive them.
  Result<std::unique_ptr<SecretEntry>, std::string> entry(std::string_view service,
                                                          std::string_view account) override;

  // While set, making an entry fails with this text.
  void fail_entries(std::optional<std::string> text);
  // While set, every get, set and remove fails with this text and changes nothing.
  void fail_operations(std::optional<std::string> text);

  std::size_t item_count() const;

 private:
  class Entry;
  using Key = std::pair<std::string, std::string>;

  mutable std::mutex mutex_;
  std::map<Key, SecretString> items_;
  std::optional<std::string> entry_failure_;
  std::optional<std::string> operation_failure_;
};

}  // namespace tolvo::keychain
