/*
 * Reads minisign keys and signatures from text and checks a block of data against them. The base64
 * entry points undo one outer layer and pass the text to the file parsers, which check line layout
 * and decoded lengths before copying fixed-size fields out. verify then takes the parsed key and
 * signature and stops at the first check that fails. Parsing proves nothing about who signed: a
 * Signature, its trusted comment included, is unproven until verify returns Ok. The only shared
 * state is the one-time set-up of libsodium.
 */
#include "platform/updater/minisign.hpp"

#include <sodium.h>

#include <cstdio>
#include <vector>

namespace tolvo::minisign {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// This pair marks public keys as well as legacy signatures, so the key parser requires it while
// verify refuses it. The prehashed pair differs only in the case of the second letter.
constexpr std::array<std::uint8_t, 2> ed25519 = {'E', 'd'};
constexpr std::array<std::uint8_t, 2> ed25519_prehashed = {'E', 'D'};
// Nothing real comes near this; it only bounds the work on hostile input.
constexpr std::size_t max_text = 64 * 1024;

bool sodium_ready() {
  // sodium_init returns 1 when the library was already set up, so only a negative result is a
  // failure. The static runs it once, even with several threads.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

Result<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text, std::string_view what) {
  if (text.size() > max_text) return Err{std::string(what) + " is too long"};
  // Four characters carry three bytes, and the extra 3 cover a last group that is not full: 56
  // characters get room for 45 bytes, of which a public key fills 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored, so spaces and line breaks inside the text are refused. Because an
  // end pointer is passed, the decoder reports success even when it stops early; comparing that
  // pointer with the end of the text is what catches trailing characters.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return Err{std::string(what) + " is not valid base64"};
  }
  out.resize(length);
  return out;
}

// Lines split on LF with one trailing CR dropped, so files written on any system read the same.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The lines are views into the given text, which must outlive them. A final LF adds no empty
  // line: "a", CR, LF, "b", LF gives "a" and "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& into, const std::uint8_t* from) {
  // Reads N bytes without a check, so callers compare the decoded length first.
  std::copy(from, from + N, into.begin());
}

}  // namespace

std::vector<std::string_view> trusted_comment_values(std::string_view comment, std::string_view key) {
  std::vector<std::string_view> values;
  while (!comment.empty()) {
    const auto end = comment.find_first_of(" \t");
    const auto field = comment.substr(0, end);
    // The colon must follow the key directly. With key "file", the field "file:a.tar" gives
    // "a.tar", "file:" gives an empty value, and "filename:x" is skipped because its fifth
    // character is "n". A repeated key gives several values in their order, all views into the
    // comment.
    if (field.size() > key.size() && field.starts_with(key) && field[key.size()] == ':') {
      values.push_back(field.substr(key.size() + 1));
    }
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return values;
}

std::string key_id_text(const KeyId& id) {
  std::string out;
  char digits[3];
  // The id is stored with its lowest byte first, so it is printed from the back: bytes 01 02 03 04
  // 05 06 07 08 give "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(*it));
    out += digits;
  }
  return out;
}

Result<PublicKey, std::string> parse_public_key_file(std::string_view text) {
  if (text.size() > max_text) return Err{std::string("the public key file is too long")};
  const auto lines = split_lines(text);
  if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix)) {
    return Err{std::string("the public key is not a minisign public key file")};
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // Blank lines at the end are tolerated; text there is not.
    if (!lines[i].empty()) return Err{std::string("the public key file has extra lines")};
  }
  auto bytes = decode_base64(lines[1], "the public key");
  if (!bytes) return Err{std::move(bytes).error()};
  // 42 bytes: the algorithm at 0, the key id at 2 and the key at 10. The comparison and the copies
  // below rely on this length.
  if (bytes->size() != 2 + 8 + 32) return Err{std::string("the public key has the wrong length")};
  if (!std::equal(ed25519.begin(), ed25519.end(), bytes->begin())) {
    return Err{std::string("the public key is not an Ed25519 key")};
  }
  PublicKey key;
  copy_into(key.key_id, bytes->data() + 2);
  copy_into(key.key, bytes->data() + 10);
  return key;
}

Result<PublicKey, std::string> parse_public_key_base64(std::string_view base64) {
  auto text = decode_base64(base64, "the public key setting");
  if (!text) return Err{std::move(text).error()};
  // The parser works on views into the decoded buffer, and the key it returns holds copies, so the
  // buffer may go when this returns.
  return parse_public_key_file(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

Result<Signature, std::string> parse_signature_file(std::string_view text) {
  if (text.size() > max_text) return Err{std::string("the signature file is too long")};
  const auto lines = split_lines(text);
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    return Err{std::string("the signature is not a minisign signature file")};
  }
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (!lines[i].empty()) return Err{std::string("the signature file has extra lines")};
  }
  auto main = decode_base64(lines[1], "the signature");
  if (!main) return Err{std::move(main).error()};
  // 74 bytes: the algorithm at 0, the key id at 2 and the signature at 10. Whether the algorithm
  // is accepted is left to verify.
  if (main->size() != 2 + 8 + 64) return Err{std::string("the signature has the wrong length")};
  auto global = decode_base64(lines[3], "the trusted comment signature");
  if (!global) return Err{std::move(global).error()};
  if (global->size() != 64) return Err{std::string("the trusted comment signature has the wrong length")};

  Signature signature;
  copy_into(signature.algorithm, main->data());
  copy_into(signature.key_id, main->data() + 2);
  copy_into(signature.signature, main->data() + 10);
  // The prefix is cut off because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  copy_into(signature.global_signature, global->data());
  return signature;
}

Result<Signature, std::string> parse_signature_base64(std::string_view base64) {
  auto text = decode_base64(base64, "the signature");
  if (!text) return Err{std::move(text).error()};
  return parse_signature_file(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

Result<void, std::string> verify(const PublicKey& key, const Signature& signature,
                                 std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return Err{std::string("libsodium could not be initialised")};
  if (signature.algorithm == ed25519) {
    return Err{std::string("legacy signatures over the raw data are not accepted; sign with a prehashed signature")};
  }
  if (signature.algorithm != ed25519_prehashed) return Err{std::string("the signature algorithm is not supported")};
  // The id is a plain label in both files, so a match proves nothing yet; this check gives a
  // clearer error than a failed signature would.
  if (signature.key_id != key.key_id) {
    return Err{"the package was signed with key " + key_id_text(signature.key_id) + ", not with the trusted key " +
               key_id_text(key.key_id)};
  }

  // The hash takes no key and has the full 64 bytes, since the signature was made over exactly
  // that digest. Another length would make every signature fail.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_state state;
  if (crypto_generichash_init(&state, nullptr, 0, digest.size()) != 0 ||
      crypto_generichash_update(&state, data.data(), data.size()) != 0 ||
      crypto_generichash_final(&state, digest.data(), digest.size()) != 0) {
    return Err{std::string("the package could not be hashed")};
  }
  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
    return Err{std::string("the signature does not match the package")};
  }

  // The second signature covers the 64 signature bytes followed by the comment, so a 20-byte
  // comment gives 84 bytes to check. This ties the comment to this very signature.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return Err{std::string("the trusted comment's signature does not verify")};
  }
  return Ok{};
}

}  // namespace tolvo::minisign
