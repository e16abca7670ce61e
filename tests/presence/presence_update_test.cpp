/*
 * Checks the path of a presence update from JSON to the command that set_presence queues. Decoding
 * settles which shapes are accepted and the exact error texts; cleaning then trims and shortens
 * the name and details, and an image or join code that breaks its rule is dropped. The details
 * alone decide between the two outcomes: if nothing usable is left of them the command is Clear,
 * otherwise it is Set with the cleaned update. The tables exercise each rule at its limits, and
 * the rules for images and codes are tested both alone and through the command.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/json/codec.hpp"
#include "src/presence/presence.hpp"
#include "src/presence/presence_text.hpp"
#include "src/presence/presence_update.hpp"

namespace tolvo::presence {
namespace {

using std::nullopt;
using Text = std::optional<std::string>;

// The error is compared in full and only when expected is empty; the accepted cases leave it
// blank.
struct DecodeCase {
  std::string json;
  std::optional<PresenceUpdate> expected;  // none: refused with `error`
  std::string error;
};

TEST(PresenceUpdateDecode, FollowsTheArgumentRules) {
  // Only details is required, and it may not be null; the other three may be absent or null. The
  // array form has no optional places: it needs exactly four elements, with null standing for a
  // value left out.
  const DecodeCase cases[] = {
      {R"({"details":"On Duty"})", PresenceUpdate{nullopt, "On Duty", nullopt, nullopt}, ""},
      {R"({"name":"A","details":"B","smallImage":"C","joinCode":"D"})", PresenceUpdate{"A", "B", "C", "D"}, ""},
      {R"({"name":null,"details":"B","smallImage":null,"joinCode":null})",
       PresenceUpdate{nullopt, "B", nullopt, nullopt}, ""},
      {R"(["A","B",null,"D"])", PresenceUpdate{"A", "B", nullopt, "D"}, ""},
      {R"(["A","B"])", nullopt, "invalid length 2, expected struct PresenceUpdate with 4 elements"},
      {R"([])", nullopt, "invalid length 0, expected struct PresenceUpdate with 4 elements"},
      {R"(["A","B",null,null,null])", nullopt, "invalid length 5, expected fewer elements in array"},
      {R"({"name":"A"})", nullopt, "missing field `details`"},
      {R"({"details":"B","large":"x"})", nullopt,
       "unknown field `large`, expected one of `name`, `details`, `smallImage`, `joinCode`"},
      {R"({"details":5})", nullopt, "invalid type: integer `5`, expected a string"},
      {R"({"details":null})", nullopt, "invalid type: null, expected a string"},
      {R"({"details":"B","joinCode":7})", nullopt, "invalid type: integer `7`, expected a string"},
      {R"("On Duty")", nullopt, "invalid type: string \"On Duty\", expected struct PresenceUpdate"},
      {R"(null)", nullopt, "invalid type: null, expected struct PresenceUpdate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto decoded = json::decode<PresenceUpdate>(json::Value::parse(c.json));
    if (c.expected) {
      ASSERT_TRUE(decoded.ok()) << decoded.error();
      EXPECT_EQ(*decoded, *c.expected);
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), c.error);
    }
  }
}

TEST(PresenceUpdateDecode, RefusesAKeyGivenTwice) {
  // Reads from the text and not from a parsed Value as the cases above do, since the refusal
  // depends on seeing both keys.
  auto decoded = json::read<PresenceUpdate>(R"({"details":"a","details":"b"})");
  ASSERT_FALSE(decoded.ok());
  // Looks for the phrase inside the message, so other text around it does not matter.
  EXPECT_NE(decoded.error().find("duplicate field `details`"), std::string::npos) << decoded.error();
}

TEST(PresenceUpdateDecode, WritesTheFourKeysInOrder) {
  // An empty name is written as null and keeps its place, so the output has the same four keys
  // whatever is set.
  EXPECT_EQ(json::write(PresenceUpdate{nullopt, "On Duty", "https://x", "abc"}),
            R"({"name":null,"details":"On Duty","smallImage":"https://x","joinCode":"abc"})");
}

// The order is trim, cut to 128 characters, then refuse anything shorter than two characters.
TEST(CleanPresenceText, TrimsLimitsAndRefusesLoneCharacters) {
  const std::string letters200(200, 'a');
  const std::string letters128(128, 'a');
  std::string emoji127;
  // The 127 emoji take 508 bytes, so a limit counted in bytes would cut far too early. With two
  // more characters the input has 129, and only the last is dropped. A lone two-byte character is
  // refused for the same reason: it counts as one.
  for (int i = 0; i < 127; ++i) emoji127 += "\xF0\x9F\x98\x80";  // U+1F600, four bytes each
  const struct {
    std::string input;
    Text expected;
  } cases[] = {
      {"On Duty", "On Duty"},
      {"  \t On Duty \n", "On Duty"},
      {"\u00A0\u3000Dunmo\u2028", "Dunmo"},  // no-break space, ideographic space, line separator
      {"ab", "ab"},
      {" a ", nullopt},
      {"a", nullopt},
      {"", nullopt},
      {" \t\u3000 ", nullopt},
      {letters200, letters128},
      {"  " + letters200, letters128},
      // The cut comes after trimming and leaves the white space it lands on.
      {std::string(127, 'a') + " b", std::string(127, 'a') + " "},
      // Counted in characters, never cut inside one.
      {emoji127 + "\xC3\xA9\xC3\xA9", emoji127 + "\xC3\xA9"},
      {"\xC3\xA9", nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(clean_presence_text(c.input), c.expected);
  }
}

TEST(PushCharsLimited, AppendsWholeCharactersOnly) {
  std::string out = "x";
  // The limit counts characters appended, not bytes or what the string already holds. The first
  // two characters take three bytes and fit; the third is left out whole.
  push_chars_limited(out, "\xC3\xA9t\xC3\xA9", 2);
  EXPECT_EQ(out, "x\xC3\xA9t");
  push_chars_limited(out, "ab", 0);
  EXPECT_EQ(out, "x\xC3\xA9t");
}

// What set_presence would queue for an update; Clear shows as none.
std::optional<PresenceUpdate> queued(PresenceUpdate update) {
  auto command = presence_command_for(std::move(update));
  if (std::holds_alternative<PresenceCommand::Clear>(command.message)) return nullopt;
  // std::get throws if the message is neither Clear nor Set, so an unexpected command fails the
  // test.
  return std::get<PresenceCommand::Set>(command.message).update;
}

TEST(SetPresenceRules, DetailsThatCleanToNothingBecomeClear) {
  // The image and join code here would pass on their own, but they cannot keep an update alive
  // without usable details.
  EXPECT_EQ(queued({"Name", " x ", "https://cdn.discordapp.com/icons/1/a.png", "abc"}), nullopt);
  EXPECT_EQ(queued({"Name", "   ", nullopt, nullopt}), nullopt);
  EXPECT_EQ(queued({"Name", "", nullopt, nullopt}), nullopt);
}

TEST(SetPresenceRules, NamesAndDetailsAreCleaned) {
  auto update = queued({"  " + std::string(200, 'n'), "  On Duty ", nullopt, nullopt});
  ASSERT_TRUE(update);
  EXPECT_EQ(update->name, std::string(128, 'n'));
  EXPECT_EQ(update->details, "On Duty");
  // Unlike the details, a name that cleans to nothing only drops itself, and the update is still
  // queued.
  EXPECT_EQ(queued({" A ", "On Duty", nullopt, nullopt})->name, nullopt) << "one letter is no name";
}

TEST(SetPresenceRules, SmallImageMustBeAnIconOnDiscordsCdn) {
  const std::string prefix = "https://cdn.discordapp.com/icons/";
  // The sizes in the table depend on this number: 33 plus 223 letters gives 256, the longest URL
  // kept, and one letter more gives 257 and is refused.
  ASSERT_EQ(prefix.size(), 33u);
  const struct {
    std::string url;
    bool kept;
  } cases[] = {
      {prefix, true},
      {prefix + "123/abc.png?size=256", true},
      {prefix + std::string(256 - 33, 'a'), true},
      {prefix + std::string(257 - 33, 'a'), false},
      {prefix.substr(0, 32), false},
      {prefix + "caf\xC3\xA9.png", false},
      {"https://cdn.discordapp.com/avatars/1/a.png", false},
      {"https://cdn.example.com/icons/123/abc.png", false},
      {"http://cdn.discordapp.com/icons/123/abc.png", false},
      {"HTTPS://CDN.DISCORDAPP.COM/icons/123/abc.png", false},
      {" " + prefix + "1/a.png", false},
      {"", false},
  };
  // URLs are matched as given: a leading space, upper-case letters or a non-ASCII character rule
  // them out instead of being repaired. A refused image leaves the rest of the update in place,
  // which the ASSERT_TRUE below relies on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(is_allowed_small_image(c.url), c.kept);
    auto update = queued({nullopt, "On Duty", c.url, nullopt});
    ASSERT_TRUE(update);
    EXPECT_EQ(update->small_image, c.kept ? Text(c.url) : nullopt);
  }
}

TEST(SetPresenceRules, JoinCodeMustBeUpTo32LettersAndDigits) {
  // Codes are not trimmed either, so a leading space or a trailing newline is a refusal. Only
  // ASCII letters count, which is why the accented one fails; 32 characters pass and 33 do not.
  const struct {
    std::string code;
    bool kept;
  } cases[] = {
      {"abc123", true},   {"Z", true},           {std::string(32, 'a'), true}, {std::string(33, 'a'), false},
      {"", false},        {"abc-123", false},    {" abc", false},              {"abc_1", false},
      {"ab\xC3\xA9", false}, {"abc\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(is_allowed_join_code(c.code), c.kept);
    auto update = queued({nullopt, "On Duty", nullopt, c.code});
    ASSERT_TRUE(update);
    EXPECT_EQ(update->join_code, c.kept ? Text(c.code) : nullopt);
  }
}

}  // namespace
}  // namespace tolvo::presence
