#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/keychain/secret_string.hpp"

namespace tolvo::keychain {
namespace {

// Every byte of the buffer `text` owns, up to its capacity. zero_string keeps the buffer, so it can be
// inspected afterwards.
bool buffer_is_zero(const char* data, std::size_t capacity) {
  return std::all_of(data, data + capacity, [](char c) { return c == 0; });
}

TEST(ZeroString, ZerosTheWholeBufferOfShortAndLongTexts) {
  for (std::string text : {std::string("short"), std::string(300, 'x')}) {
    // A buffer with more room than text: the bytes of an earlier, longer value linger past the end.
    text.reserve(text.size() * 2);
    std::string longer = text + text;
    text.assign(longer);
    text.resize(text.size() / 2);
    const char* data = text.data();
    std::size_t capacity = text.capacity();

    zero_string(text);

    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), data) << "the buffer is zeroed in place, not released";
    EXPECT_TRUE(buffer_is_zero(data, capacity));
  }
}

TEST(SecretString, TakeCopiesTheBytesAndZerosTheSource) {
  std::string source(64, 'k');
  const char* data = source.data();
  std::size_t capacity = source.capacity();

  SecretString secret = SecretString::take(source);

  EXPECT_EQ(secret.view(), std::string(64, 'k'));
  EXPECT_TRUE(source.empty());
  EXPECT_TRUE(buffer_is_zero(data, capacity));
}

TEST(SecretString, MoveHandsTheBytesOverAndLeavesNothingBehind) {
  SecretString first("token-1");
  SecretString second = std::move(first);
  EXPECT_EQ(second.view(), "token-1");
  EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): a moved-from secret is defined empty

  SecretString third("other");
  third = std::move(second);
  EXPECT_EQ(third.view(), "token-1");
  EXPECT_TRUE(second.empty());  // NOLINT(bugprone-use-after-move)

  third.clear();
  EXPECT_TRUE(third.empty());
  EXPECT_EQ(third.view(), "");
}

TEST(SecretString, KeepsArbitraryBytes) {
  const std::string bytes("a\0b\xff", 4);
  EXPECT_EQ(SecretString(bytes).view(), bytes);
  EXPECT_TRUE(SecretString("").empty());
}

}  // namespace
}  // namespace tolvo::keychain
