#include <gtest/gtest.h>

#include "platform/base/unicode.hpp"

namespace tolvo::unicode {
namespace {

TEST(Utf8, ValidityTable) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},         {"é ü 漢 😀", true},   {"\xff", false},      {"\xc3", false},
      {"\xc0\xaf", false},     {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false}, {"", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << text;
}

TEST(Utf8, RoundTripsScalarValues) {
  std::string text = "a é 漢 😀";
  auto decoded = decode_utf8(text);
  EXPECT_EQ(decoded.size(), 7u);
  EXPECT_EQ(encode_utf8(decoded), text);
}

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(encode_utf8(trim_white_space(decode_utf8("\u3000\u00a0 x y\t\n\u2029"))), "x y");
  EXPECT_EQ(encode_utf8(trim_white_space(decode_utf8("\u200bx"))), "\u200bx");  // zero width space is not White_Space
}

}  // namespace
}  // namespace tolvo::unicode
