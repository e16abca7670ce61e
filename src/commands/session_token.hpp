// The session token in the desktop's secret store: one item, service "tolvo-ondel" and account "session",
// read and written afresh on every use and never cached. Every copy of the token the back end makes is
// a SecretString, zeroed when released; the token never appears in a log line or an error text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/keychain/secret_store.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::commands {

inline constexpr std::string_view session_token_service = "tolvo-ondel";
inline constexpr std::string_view session_token_account = "session";
inline constexpr std::size_t session_token_max_bytes = 4096;

// 1 to 4096 bytes, each visible ASCII (33 to 126): no space, no control character, nothing beyond ASCII.
bool is_valid_session_token(std::string_view token);

// A handle on the token's item; "keychain unavailable: ..." when the store cannot be reached.
Result<std::unique_ptr<keychain::SecretEntry>, AppError> session_keychain_entry(keychain::SecretStore& store);

// The stored token, none when there is no item. A secret that is not UTF-8 text is a read failure.
Result<std::optional<keychain::SecretString>, AppError> read_session_token(keychain::SecretStore& store);

// Stores the token, or deletes the item when given none (deleting nothing succeeds).
Result<void, AppError> write_session_token(keychain::SecretStore& store,
                                           std::optional<keychain::SecretString> token);

// Command `session_token` (blocking; run it off the main thread): the token, or none for a null reply.
Result<std::optional<keychain::SecretString>, AppError> session_token(keychain::SecretStore& store);

// Command `store_session_token` (blocking; run it off the main thread): checks the token's form, then
// stores it; none deletes the stored token. A token of the wrong form leaves the item as it was.
Result<void, AppError> store_session_token(keychain::SecretStore& store,
                                           std::optional<keychain::SecretString> token);

}  // namespace tolvo::commands
