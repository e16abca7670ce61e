/*
 * Covers how a command's named arguments are read from its JSON payload and how each failure is
 * worded. Args holds the command name and a pointer to the payload; required and optional look up
 * one key and decode it to the requested type. Every failure starts with the key and the command,
 * followed by the reason from the lookup or the decoder.
 */
#include <gtest/gtest.h>

#include "platform/json/parse.hpp"
#include "src/commands/args.hpp"
#include "src/config/settings.hpp"

namespace tolvo::commands {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON. Callers keep the
// value in a local because Args is given its address.
json::Value payload(std::string_view text) { return *json::parse_strict(text); }

TEST(Args, MissingRequiredKeyNamesCommandAndKey) {
  auto p = payload(R"({"id": null})");
  Args args("save_capture_keybind", &p);
  // An explicit null reads as an absent optional, the same as a key that is not there.
  auto id = args.optional<std::string>("id");
  ASSERT_TRUE(id.ok());
  EXPECT_FALSE(id->has_value());
  auto combo = args.required<std::string>("combo");
  ASSERT_FALSE(combo.ok());
  EXPECT_EQ(combo.error(),
            "invalid args `combo` for command `save_capture_keybind`: command save_capture_keybind missing "
            "required key combo");
}

// One payload for resize_panel and the error it must give.
struct TypeCase {
  std::string text;
  std::string error;  // empty: accepted
};

// Null counts as a wrong type for a required number, not as a missing key, so its message differs
// from the missing key one.
TEST(Args, NumbersAreNeverReadFromStringsAndExtraKeysAreIgnored) {
  const TypeCase cases[] = {
      {R"({"height": 120.5})", ""},
      {R"({"height": 120, "extra": true})", ""},
      {R"({"height": "120"})", "invalid args `height` for command `resize_panel`: invalid type: string \"120\", expected f64"},
      {R"({"height": null})", "invalid args `height` for command `resize_panel`: invalid type: null, expected f64"},
  };
  for (const auto& c : cases) {
    auto p = payload(c.text);
    auto height = Args("resize_panel", &p).required<double>("height");
    EXPECT_EQ(height.ok(), c.error.empty()) << c.text;
    if (!height.ok()) {
      EXPECT_EQ(height.error(), c.error);
    }
  }
}

// Optional forgives absence only: the number 5 is still an error, while an empty object gives
// success with no value.
TEST(Args, OptionalTextRefusesOtherTypes) {
  auto p = payload(R"({"token": 5})");
  auto token = Args("store_session_token", &p).optional<std::string>("token");
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(),
            "invalid args `token` for command `store_session_token`: invalid type: integer `5`, expected a string");
  auto empty = payload("{}");
  auto none = Args("store_session_token", &empty).optional<std::string>("token");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

TEST(Args, RecordsAndEnumerationsUseTheReadersMessages) {
  auto p = payload(R"({"settings": {"capture": {"width": 1, "height": 1}}, "platform": "linux"})");
  Args args("update_settings", &p);
  // The payload has capture but no behaviour, so the record decoder's own message follows the
  // prefix unchanged.
  EXPECT_EQ(args.required<config::Settings>("settings").error(),
            "invalid args `settings` for command `update_settings`: missing field `behaviour`");
  EXPECT_EQ(args.required<config::OverlayPosition>("platform").error(),
            "invalid args `platform` for command `update_settings`: unknown variant `linux`, expected one of "
            "`center`, `topCenter`, `bottomCenter`, `topLeft`, `topRight`, `bottomLeft`, `bottomRight`");
}

// A null payload pointer stands for a call that sent raw bytes; it must be reported as such and
// not dereferenced.
TEST(Args, BytesPayloadIsRefusedForCommandsWithArguments) {
  auto height = Args("resize_panel", nullptr).required<double>("height");
  ASSERT_FALSE(height.ok());
  EXPECT_EQ(height.error(),
            "invalid args `height` for command `resize_panel`: command resize_panel expected a value for key "
            "height but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace tolvo::commands
