/*
 * Runs the minisign parser and verifier against keys and signatures that the real minisign tool
 * makes during the test. The fixture makes a trusted and a second key pair in a temporary folder
 * and parses the trusted public key once. Tests then sign a package, change one thing in the
 * signature or the data, and pass both through parsing and verification. Parsing and verifying
 * fail separately, so malformed text is tried on the parsers alone, while well-formed but wrong
 * signatures are expected to reach the verifier.
 */
#include "platform/updater/minisign.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/test_support.hpp"
#include "tests/updates/signing_key.hpp"

namespace tolvo::minisign {
namespace {

using testing::SigningKey;
using testing::TempHome;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Replaces one line (0-based) of a signature file.
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
  // The final line is kept even without a newline, and the result ends every line with one. An
  // index past the last line makes `at` throw instead of returning an unchanged file.
  std::vector<std::string> lines;
  std::string current;
  for (char c : file) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  lines.at(index) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test sees the
    // optional keys empty.
    if (!testing::minisign_available()) GTEST_SKIP() << "the minisign tool is not installed";
    auto made = SigningKey::generate(home_.root() / "keys", "trusted");
    auto other = SigningKey::generate(home_.root() / "other", "other");
    ASSERT_TRUE(made && other);
    trusted_.emplace(std::move(*made));
    other_.emplace(std::move(*other));
    // The public key travels as base64 of the whole .pub file, comment line included, so this
    // parse also covers the unwrapping.
    auto key = parse_public_key_base64(trusted_->public_key_base64());
    ASSERT_TRUE(key) << key.error();
    key_ = *key;
  }

  // Parse and verify errors come back through the same string, so a caller has to compare the text
  // to know which step refused.
  Result<void, std::string> check(const std::string& signature_file, const std::string& data) {
    auto signature = parse_signature_file(signature_file);
    if (!signature) return Err{signature.error()};
    return verify(key_, *signature, bytes_of(data));
  }

  TempHome home_;
  std::optional<SigningKey> trusted_;
  std::optional<SigningKey> other_;
  PublicKey key_;
  // The explicit length 26 (9 + 1 + 16) keeps the bytes after the zero; without it the string
  // would end at "a package".
  const std::string package_ = std::string("a package\0with a zero byte", 26);
};

TEST_F(MinisignTest, AcceptsAPrehashedSignatureOfTheTrustedKey) {
  const auto signature = trusted_->sign(package_);
  EXPECT_TRUE(check(signature, package_));
  // The manifest's form: the whole file in base64.
  auto decoded = parse_signature_base64(testing::to_base64(signature));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->trusted_comment, "release");
  EXPECT_TRUE(verify(key_, *decoded, bytes_of(package_)));
}

TEST_F(MinisignTest, RefusesWhatDoesNotVerify) {
  const auto signature = trusted_->sign(package_);
  auto parsed = parse_signature_file(signature);
  ASSERT_TRUE(parsed);

  std::string tampered = package_;
  // Flips one bit, turning the 'k' of "package" into 'j'; the length stays the same.
  tampered[5] ^= 0x01;
  auto result = check(signature, tampered);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the signature does not match the package");

  result = check(other_->sign(package_), package_);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("not with the trusted key " + key_id_text(key_.key_id)), std::string::npos)
      << result.error();

  // Another key's signature carrying the trusted key's id still fails on the signature itself.
  auto forged = parse_signature_file(other_->sign(package_));
  ASSERT_TRUE(forged);
  // With the trusted id copied in, the key id comparison passes and only the cryptographic check
  // can refuse.
  forged->key_id = key_.key_id;
  result = verify(key_, *forged, bytes_of(package_));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the signature does not match the package");

  result = check(with_line(signature, 2, "trusted comment: release 9.9.9"), package_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the trusted comment's signature does not verify");

  // The right key and the right data, but signed without prehashing, a form the verifier refuses
  // by kind.
  result = check(trusted_->sign(package_, /*legacy=*/true), package_);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("legacy"), std::string::npos) << result.error();
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles) {
  const auto signature = trusted_->sign(package_);
  // Each entry breaks one part of the four-line layout: a missing line, a wrong prefix, bad
  // base64, a wrong decoded length, an extra line or an oversized text.
  const std::string malformed[] = {
      "",
      "untrusted comment: x\n",
      with_line(signature, 0, "comment: missing prefix"),
      with_line(signature, 1, "not*base64"),
      with_line(signature, 1, "RUQ="),  // "ED" only: too short
      with_line(signature, 2, "untrusted comment: in the trusted place"),
      with_line(signature, 3, "AAAA"),
      signature + "extra line\n",
      std::string(70000, 'A'),
  };
  for (const auto& text : malformed) {
    EXPECT_FALSE(parse_signature_file(text)) << text;
  }
  EXPECT_FALSE(parse_signature_base64("%%%"));
}

TEST_F(MinisignTest, ReadsPublicKeysInBothFormsAndRefusesBrokenOnes) {
  auto from_file = parse_public_key_file(trusted_->public_key_file());
  ASSERT_TRUE(from_file) << from_file.error();
  EXPECT_EQ(from_file->key, key_.key);

  // A key file needs a comment line and then a key line; the entries drop one of the two or damage
  // the key line.
  const std::string broken[] = {
      "",
      "RWQ=\n",
      "untrusted comment: k\n",
      "untrusted comment: k\nnot base64!\n",
      "untrusted comment: k\nRUQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n",  // "ED": not a key kind
      "untrusted comment: k\nRWQAAAAA\n",                                                   // too short
  };
  for (const auto& text : broken) {
    EXPECT_FALSE(parse_public_key_file(text)) << text;
  }
  EXPECT_FALSE(parse_public_key_base64(""));
  EXPECT_FALSE(parse_public_key_base64("dW50cnVzdGVk"));
}

}  // namespace
}  // namespace tolvo::minisign
