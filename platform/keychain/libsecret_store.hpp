// The desktop's Secret Service (the keyring daemon of the session), reached through libsecret. Items are
// generic passwords with the attributes "service" and "account" in the default collection. Secrets
// travel over the session bus inside an encrypted transfer session where the service offers one.
#pragma once

#include "platform/keychain/secret_store.hpp"

namespace tolvo::keychain {

class LibsecretStore final : public SecretStore {
 public:
  // Connects to the Secret Service and opens a transfer session; fails when no service answers on the
  // session bus (nothing is ever written anywhere else instead).
  Result<std::unique_ptr<SecretEntry>, std::string> entry(std::string_view service,
                                                          std::string_view account) override;
};

}  // namespace tolvo::keychain
