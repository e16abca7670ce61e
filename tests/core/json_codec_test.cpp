/*
 * Tests the codec that maps C++ records to JSON and back. A record describes itself through a
 * Record specialisation listing its fields in order, and an enumeration through EnumNames; read
 * and write work from these descriptions alone. The order of the list decides the order of written
 * keys and the meaning of positions in the array form. Two sample types cover the two policies for
 * unknown keys, and further tests drive the Writer and the number formats directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/json/codec.hpp"

namespace tolvo::json {
namespace {

enum class Colour { red, darkBlue };

// The member initialisers matter: flag and colour start with values other than their declared
// defaults, so a test can tell which of the two was applied.
struct Sample {
  std::uint8_t small = 0;
  std::string label;
  std::optional<std::uint32_t> maybe;
  bool flag = false;
  Colour colour = Colour::red;
  float score = 0;
  std::vector<std::int32_t> numbers;
};

struct Strict {
  std::string name;
  std::optional<std::string> note;
};

}  // namespace

// The unnamed namespace is closed before this because a specialisation must stand in a namespace
// that encloses its template.
template <>
struct EnumNames<Colour> {
  // Names are tied to enumerators by position only, so both lists must keep the same order.
  static constexpr std::array<std::string_view, 2> names{"red", "darkBlue"};
};

template <>
struct Record<Sample> {
  static constexpr std::string_view name = "Sample";
  static auto fields() {
    // Seven entries, which is the number quoted in the length error for the array form. Moving one
    // changes both the output and how existing arrays are read.
    return std::make_tuple(required("small", &Sample::small), required("label", &Sample::label),
                           optional("maybe", &Sample::maybe), with_default("flag", &Sample::flag, true),
                           with_default("colour", &Sample::colour, Colour::darkBlue),
                           optional("score", &Sample::score), optional("numbers", &Sample::numbers));
  }
};

template <>
struct Record<Strict> {
  static constexpr std::string_view name = "Strict";
  // Turns an unknown key into an error; Sample does not set it and so ignores such keys.
  static constexpr bool deny_unknown_fields = true;
  static auto fields() { return std::make_tuple(required("name", &Strict::name), optional("note", &Strict::note)); }
};

namespace {

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct DecodeCase {
  std::string name;
  std::string text;
  std::string error;  // empty: must decode
};

class SampleDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecode, Reads) {
  const auto& c = GetParam();
  auto decoded = read<Sample>(c.text);
  if (c.error.empty()) {
    EXPECT_TRUE(decoded.ok()) << decoded.error();
  } else {
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), c.error);
  }
}

// The array form may stop early once the required fields are filled: [7, "x"] is accepted, [7] has
// no label and fails with length 1, and eight items are one too many. For u8, 255 is the last
// accepted value; 256 and -1 are reported as invalid values, but 1.5 as an invalid type.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleDecode,
    ::testing::Values(
        DecodeCase{"minimal", R"({"small": 1, "label": "x"})", ""},
        DecodeCase{"unknown_key_ignored", R"({"small": 1, "label": "x", "extra": {"deep": [1]}})", ""},
        DecodeCase{"missing_required", R"({"label": "x"})", "missing field `small`"},
        DecodeCase{"u8_upper_bound", R"({"small": 255, "label": "x"})", ""},
        DecodeCase{"u8_overflow", R"({"small": 256, "label": "x"})", "invalid value: integer `256`, expected u8"},
        DecodeCase{"negative_unsigned", R"({"small": -1, "label": "x"})", "invalid value: integer `-1`, expected u8"},
        DecodeCase{"fraction_for_integer", R"({"small": 1.5, "label": "x"})",
                   "invalid type: floating point `1.5`, expected u8"},
        DecodeCase{"null_for_required_text", R"({"small": 1, "label": null})", "invalid type: null, expected a string"},
        DecodeCase{"null_for_optional", R"({"small": 1, "label": "x", "maybe": null})", ""},
        DecodeCase{"unknown_variant", R"({"small": 1, "label": "x", "colour": "green"})",
                   "unknown variant `green`, expected `red` or `darkBlue`"},
        DecodeCase{"wrong_list_item", R"({"small": 1, "label": "x", "numbers": [1, "2"]})",
                   "invalid type: string \"2\", expected i32"},
        DecodeCase{"array_form", R"([7, "x", 3, false, "red", 0.5, [1]])", ""},
        DecodeCase{"array_form_short_uses_defaults", R"([7, "x"])", ""},
        DecodeCase{"array_form_missing_required", R"([7])", "invalid length 1, expected struct Sample with 7 elements"},
        DecodeCase{"array_form_too_long", R"([7, "x", 3, false, "red", 0.5, [1], 9])",
                   "invalid length 8, expected fewer elements in array"},
        DecodeCase{"not_a_record", R"("text")", "invalid type: string \"text\", expected struct Sample"},
        DecodeCase{"duplicate_key", R"({"small": 1, "small": 2, "label": "x"})", "duplicate field `small`"}),
    [](const auto& info) { return info.param.name; });

TEST(RecordCodec, MissingKeysTakeTheirDeclaredDefaults) {
  auto decoded = read<Sample>(R"({"small": 1, "label": "x"})");
  ASSERT_TRUE(decoded.ok());
  EXPECT_FALSE(decoded->maybe.has_value());
  // True can only come from the declared default, as the member itself starts as false.
  EXPECT_TRUE(decoded->flag);
  EXPECT_EQ(decoded->colour, Colour::darkBlue);
}

TEST(RecordCodec, ArrayFormFillsFieldsInDeclaredOrder) {
  auto decoded = read<Sample>(R"([7, "x", 3, false, "red", 0.5, [1, 2]])");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->small, 7);
  EXPECT_EQ(decoded->maybe, 3u);
  EXPECT_FALSE(decoded->flag);
  EXPECT_EQ(decoded->colour, Colour::red);
  EXPECT_EQ(decoded->numbers, (std::vector<std::int32_t>{1, 2}));
}

TEST(RecordCodec, DenyingRecordNamesTheUnknownKeyAndTheFields) {
  auto decoded = read<Strict>(R"({"name": "a", "other": 1})");
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), "unknown field `other`, expected `name` or `note`");
}

TEST(RecordCodec, WritesDeclaredOrderWithNullForAbsentAndNonFinite) {
  Sample s;
  s.small = 3;
  s.label = "a\"b\n\x01/é";
  s.score = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(write(s), "{\"small\":3,\"label\":\"a\\\"b\\n\\u0001/é\",\"maybe\":null,\"flag\":false,"
                      "\"colour\":\"red\",\"score\":null,\"numbers\":[]}");
}

// A float keeps its decimal part even when whole, so score prints as 0.0 and the integer small as
// 0.
TEST(RecordCodec, PrettyFormIsTwoSpaceIndentedWithoutFinalLineBreak) {
  Sample s;
  s.label = "x";
  s.numbers = {1, 2};
  EXPECT_EQ(write(s, Style::pretty),
            "{\n  \"small\": 0,\n  \"label\": \"x\",\n  \"maybe\": null,\n  \"flag\": false,\n"
            "  \"colour\": \"red\",\n  \"score\": 0.0,\n  \"numbers\": [\n    1,\n    2\n  ]\n}");
}

TEST(RecordCodec, RoundTripsThroughBothForms) {
  Sample s{9, "name", 42, true, Colour::darkBlue, 0.75f, {-1, 5}};
  for (auto style : {Style::compact, Style::pretty}) {
    auto back = read<Sample>(write(s, style));
    ASSERT_TRUE(back.ok()) << back.error();
    // Sample has no equality operator, so the compact texts are compared instead.
    EXPECT_EQ(write(*back), write(s));
  }
}

// In an object each key call must be followed by one value. A container closed with nothing in it
// gets no line break or indentation.
TEST(Writer, EmptyContainersStayOnOneLine) {
  Writer w(Style::pretty);
  w.begin_object();
  w.key("list");
  w.begin_array();
  w.end_array();
  w.key("map");
  w.begin_object();
  w.end_object();
  w.end_object();
  EXPECT_EQ(w.text(), "{\n  \"list\": [],\n  \"map\": {}\n}");
}

struct FloatCase {
  float value;
  const char* text;
};

// The text is the shortest that reads back to the same value, with ".0" added to whole numbers and
// an exponent for very small or large ones.
TEST(NumberFormat, ShortestF32Forms) {
  for (auto [value, text] : {FloatCase{0.9f, "0.9"}, FloatCase{1.0f, "1.0"}, FloatCase{0.1f, "0.1"},
                             FloatCase{-2.5f, "-2.5"}, FloatCase{100.0f, "100.0"}, FloatCase{0.001f, "0.001"},
                             FloatCase{1e-7f, "1e-7"}, FloatCase{1.5e20f, "1.5e20"}, FloatCase{0.0f, "0.0"}}) {
    EXPECT_EQ(format_f32(value), text) << value;
  }
  EXPECT_EQ(format_f64(0.1), "0.1");
  // Widening 0.1f keeps its float rounding error, which the double format then has to show; hence
  // floats need a format of their own.
  EXPECT_EQ(format_f64(static_cast<double>(0.1f)), "0.10000000149011612");
}

}  // namespace
}  // namespace tolvo::json

namespace tolvo::json {
namespace {

// 1e300 fits a double but not a float, whose limit is about 3.4e38. It decodes to infinity with
// the right sign instead of failing, unlike an integer out of range.
TEST(NumberCodec, NumbersBeyondTheFloatRangeReadAsInfinity) {
  auto big = decode<float>(*parse_strict("1e300"));
  ASSERT_TRUE(big.ok());
  EXPECT_TRUE(std::isinf(*big) && *big > 0);
  auto small = decode<float>(*parse_strict("-1e300"));
  ASSERT_TRUE(small.ok());
  EXPECT_TRUE(std::isinf(*small) && *small < 0);
  EXPECT_EQ(*decode<float>(*parse_strict("0.5")), 0.5f);
}

}  // namespace
}  // namespace tolvo::json
