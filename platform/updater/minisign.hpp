// Checks minisign signatures with libsodium. Only prehashed signatures ("ED": Ed25519 over the BLAKE2b-512
// of the data) are accepted; the legacy form signs the raw data and is refused. The trusted comment's own
// signature is checked too, so the comment cannot be swapped for another.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  std::array<std::uint8_t, 2> algorithm{};
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The two-line public-key file ("untrusted comment: ..." and the key line).
Result<PublicKey, std::string> parse_public_key_file(std::string_view text);
// The key as stored in the settings: the base64 form of the two-line file.
Result<PublicKey, std::string> parse_public_key_base64(std::string_view base64);

// The four-line signature file.
Result<Signature, std::string> parse_signature_file(std::string_view text);
// The signature as an update manifest carries it: the base64 form of the signature file.
Result<Signature, std::string> parse_signature_base64(std::string_view base64);

// Ok only when the key ids match, the signature of the data verifies and the trusted comment's signature
// verifies. The error says which check failed.
Result<void, std::string> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// The values of every "key:value" field of a trusted comment whose key is `key`; fields are separated by
// tabs or spaces, as in minisign's own "timestamp:...<TAB>file:..." comments.
std::vector<std::string_view> trusted_comment_values(std::string_view comment, std::string_view key);

// Hex as minisign prints key ids.
std::string key_id_text(const KeyId& id);

}  // namespace tolvo::minisign
