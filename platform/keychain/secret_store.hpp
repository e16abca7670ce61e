// A store of secrets kept outside the program's files, one secret per item, an item found by service and
// account. The real store is the desktop's Secret Service; there is no plain-text fallback.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/keychain/secret_string.hpp"

namespace tolvo::keychain {

// A handle on one item. Errors are the store's own texts.
class SecretEntry {
 public:
  virtual ~SecretEntry() = default;

  // The secret's bytes as stored; none when no item exists.
  virtual Result<std::optional<SecretString>, std::string> get() = 0;
  // Replaces the secret, creating the item when there is none.
  virtual Result<void, std::string> set(std::string_view secret) = 0;
  // Deletes the item: true when there was one, false when there was nothing to delete.
  virtual Result<bool, std::string> remove() = 0;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // A handle on the item of `service` and `account`, whether or not it exists yet. Fails when the store
  // cannot be reached.
  virtual Result<std::unique_ptr<SecretEntry>, std::string> entry(std::string_view service,
                                                                  std::string_view account) = 0;
};

}  // namespace tolvo::keychain
