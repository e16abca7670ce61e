/*
 * Reads, writes and deletes the session token in the secret store. Both directions open the item
 * through session_keychain_entry, so an unreachable store gives the same error for each. The form
 * of a token is checked only on the way in, by store_session_token; reading asks no more than
 * valid UTF-8. No state is kept between calls.
 */
#include "src/commands/session_token.hpp"

#include <algorithm>

#include "platform/base/unicode.hpp"

namespace tolvo::commands {

bool is_valid_session_token(std::string_view token) {
  if (token.empty() || token.size() > session_token_max_bytes) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    // The cast makes the range test independent of whether char is signed: byte 0xC3 becomes 195
    // and fails the upper bound.
    auto byte = static_cast<unsigned char>(c);
    return byte >= 33 && byte <= 126;
  });
}

Result<std::unique_ptr<keychain::SecretEntry>, AppError> session_keychain_entry(keychain::SecretStore& store) {
  auto entry = store.entry(session_token_service, session_token_account);
  if (!entry) return Err{AppError::runtime("keychain unavailable: " + entry.error())};
  return std::move(*entry);
}

Result<std::optional<keychain::SecretString>, AppError> read_session_token(keychain::SecretStore& store) {
  auto entry = session_keychain_entry(store);
  if (!entry) return Err{std::move(entry).error()};
  // There are three outcomes to keep apart: an error, success without a secret, and success with
  // one. Only the first is a failure.
  auto secret = (*entry)->get();
  if (!secret) return Err{AppError::runtime("keychain read failed: " + secret.error())};
  // An absent secret skips the test and is returned as none. The error text is fixed, so no byte
  // of the secret gets into it.
  if (*secret && !unicode::is_valid_utf8((*secret)->view())) {
    return Err{AppError::runtime("keychain read failed: the stored secret is not valid UTF-8 text")};
  }
  return std::move(*secret);
}

Result<void, AppError> write_session_token(keychain::SecretStore& store,
                                           std::optional<keychain::SecretString> token) {
  // `token` is a SecretString owned here, so its bytes are zeroed on every way out of this function.
  auto entry = session_keychain_entry(store);
  if (!entry) return Err{std::move(entry).error()};
  // None is a request to delete the item, not an empty token to store.
  if (!token) {
    auto removed = (*entry)->remove();
    if (!removed) return Err{AppError::runtime("keychain write failed: " + removed.error())};
    return Ok{};
  }
  auto stored = (*entry)->set(token->view());
  if (!stored) return Err{AppError::runtime("keychain write failed: " + stored.error())};
  return Ok{};
}

Result<std::optional<keychain::SecretString>, AppError> session_token(keychain::SecretStore& store) {
  return read_session_token(store);
}

Result<void, AppError> store_session_token(keychain::SecretStore& store,
                                           std::optional<keychain::SecretString> token) {
  // The test comes before the store is opened, so a refused token causes no keychain access. None
  // passes it and goes on as a deletion; an empty token is refused.
  if (token && !is_valid_session_token(token->view())) {
    return Err{AppError::runtime("that session token is not valid")};
  }
  return write_session_token(store, std::move(token));
}

}  // namespace tolvo::commands
