/*
 * Tests the UTF-8 and character-class helpers with small tables of literal text. Bytes are checked
 * for validity, decoded to one element per character, trimmed or classified there, and encoded
 * back for comparison.
 */
#include <gtest/gtest.h>

#include "platform/base/unicode.hpp"

namespace tolvo::unicode {
namespace {

TEST(Utf8, ValidityTable) {
  // The refused texts are a stray byte, a cut-off sequence, an overlong slash, an encoded
  // surrogate and a value past U+10FFFF. Empty text is valid.
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},         {"é ü 漢 😀", true},   {"\xff", false},      {"\xc3", false},
      {"\xc0\xaf", false},     {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false}, {"", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << text;
}

TEST(Utf8, RoundTripsScalarValues) {
  std::string text = "a é 漢 😀";
  auto decoded = decode_utf8(text);
  // Four characters and three spaces make 7 elements, although the text has 13 bytes.
  EXPECT_EQ(decoded.size(), 7u);
  EXPECT_EQ(encode_utf8(decoded), text);
}

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(encode_utf8(trim_white_space(decode_utf8("\u3000\u00a0 x y\t\n\u2029"))), "x y");
  EXPECT_EQ(encode_utf8(trim_white_space(decode_utf8("\u200bx"))), "\u200bx");  // zero width space is not White_Space
}

TEST(FormatOrSeparator, TheInvisibleCharactersThatRearrangeText) {
  // Several refused characters sit right beside accepted ones: U+200A comes just before U+200B.
  const struct {
    char32_t c;
    bool expected;
  } cases[] = {
      {U'\u202e', true},  {U'\u2066', true},    {U'\u200f', true},    {U'\u061c', true},  {U'\u200b', true},
      {U'\ufeff', true},  {U'\u2028', true},    {U'\u2029', true},    {U'\u00ad', true},  {U'\U000e0041', true},
      {U' ', false},      {U'a', false},        {U'\u00a0', false},   {U'\u3000', false}, {U'\u200a', false},
      {U'\u2030', false}, {U'\U0001f600', false}, {U'\U000e0080', false}, {U'\n', false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_format_or_separator(c.c), c.expected) << std::hex << std::uint32_t(c.c);
}

}  // namespace
}  // namespace tolvo::unicode
