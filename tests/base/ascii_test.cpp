#include "platform/base/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvo::ascii {
namespace {

TEST(AsciiLower, ChangesOnlyCapitalLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"MiXeD CaSe", "mixed case"},
      {"User_42", "user_42"},
      // The neighbours of 'A'..'Z' and 'a'..'z' in the table stay as they are.
      {"@[`{AZaz", "@[`{azaz"},
      // "É" in UTF-8 and a Latin-1 "À": a locale could fold these, the helper must not.
      {"\xc3\x89t\xc0", "\xc3\x89t\xc0"},
      {"", ""},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower(text), lower) << text;
}

TEST(AsciiCompare, IgnoresAsciiCaseOnly) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
    bool prefixed;  // whether a starts with b
  };
  const Case cases[] = {
      {"Builderman", "bUILDERMAN", true, true},
      {"Name_1", "name_1", true, true},
      {"Name", "Names", false, false},
      {"Names", "name", false, true},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", false, false},
      {"@", "`", false, false},
      {"", "", true, true},
      {"x", "", false, true},
  };
  for (const auto& [a, b, equal, prefixed] : cases) {
    EXPECT_EQ(equals_ignoring_case(a, b), equal) << a << " / " << b;
    EXPECT_EQ(equals_ignoring_case(b, a), equal) << b << " / " << a;
    EXPECT_EQ(starts_with_ignoring_case(a, b), prefixed) << a << " / " << b;
  }
}

}  // namespace
}  // namespace tolvo::ascii
