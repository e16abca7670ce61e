/*
 * Checks which texts parse_strict accepts and what it reports for the rest. A table of named texts
 * runs through one parameterised test, which compares the verdict and, for a refusal, the start of
 * the message. Two separate tests cover the position given in an error and the order of keys when
 * a parsed value is dumped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/parse.hpp"

namespace tolvo::json {
namespace {

struct ParseCase {
  std::string name;
  std::string text;
  bool accepted;
  std::string message_start;  // for refusals
};

class StrictParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrictParse, AcceptsOrRefuses) {
  const auto& c = GetParam();
  auto parsed = parse_strict(c.text);
  ASSERT_EQ(parsed.ok(), c.accepted) << (parsed.ok() ? parsed->dump() : parsed.error());
  if (!c.accepted) {
    // With a start position of 0, rfind can match at index 0 alone, so this is a prefix test and
    // the rest of the message, such as the column number, stays open.
    EXPECT_EQ(parsed.error().rfind(c.message_start, 0), 0u) << parsed.error();
  }
}

// nested(2) gives "[[]]". The cases below put the limit between 128 levels, accepted, and 129,
// refused.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictParse,
    ::testing::Values(
        ParseCase{"object", R"({"a": 1, "b": [true, null]})", true, ""},
        ParseCase{"surrounding_whitespace", " \t\r\n{}\n\n  ", true, ""},
        ParseCase{"duplicate_key", R"({"a": 1, "a": 2})", false, "duplicate field `a`"},
        ParseCase{"duplicate_key_nested", R"({"x": {"a": 1, "a": 2}})", false, "duplicate field `a`"},
        ParseCase{"same_key_in_sibling_objects", R"([{"a": 1}, {"a": 2}])", true, ""},
        ParseCase{"trailing_character", "{} x", false, "trailing characters at line 1 column"},
        ParseCase{"second_value", "1 2", false, "trailing characters"},
        ParseCase{"unterminated_object", "{", false, ""},
        ParseCase{"empty_input", "", false, ""},
        ParseCase{"depth_128", nested(128), true, ""},
        ParseCase{"depth_129", nested(129), false, "recursion limit exceeded"},
        ParseCase{"invalid_utf8_in_string", "\"\xff\"", false, ""}),
    [](const auto& info) { return info.param.name; });

TEST(StrictParse, ErrorNamesLineAndColumn) {
  auto parsed = parse_strict("{\n  \"a\": 1,\n  oops\n}");
  ASSERT_FALSE(parsed.ok());
  EXPECT_NE(parsed.error().find("at line 3 column"), std::string::npos) << parsed.error();
}

TEST(StrictParse, KeepsKeyOrder) {
  // The keys are out of alphabetical order on purpose: a sorting object type would dump a, m, z
  // and fail.
  auto parsed = parse_strict(R"({"z": 1, "a": 2, "m": 3})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->dump(), R"({"z":1,"a":2,"m":3})");
}

}  // namespace
}  // namespace tolvo::json
