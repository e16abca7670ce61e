/*
 * Tests the notify command in layers: the character filter, then the function that builds a
 * notification from title, body and source, then the command that posts it. The first two run over
 * tables of cases. The command gets a RecordingNotifier in place of a display, so both what is
 * handed over and how a refusal is handled can be seen without a desktop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/commands/notify.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::commands {
namespace {

using notify::Notification;

// Appends whole strings, so multi-byte characters stay intact; a count of zero or less gives an
// empty string.
std::string repeat(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST(PushPrintableChars, DropsControlCharactersAndCountsScalarValues) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // Some literals are split after a hex escape because C++ lets the escape run on over following
  // hex digits: "\x1be" would not be an escape and an e. The limit counts characters, not bytes,
  // so three of the four-byte emoji make 12 bytes. U+0085 is removed with both its bytes, while
  // U+00A0 starts with the same byte and stays.
  const Case cases[] = {
      {"plain text", 120, "plain text"},
      {"  spaces stay  ", 120, "  spaces stay  "},
      {"a\nb\tc\rd\x1b" "e", 120, "abcde"},
      {"del\x7f c1\xc2\x85\xc2\x9f end", 120, "del c1 end"},        // U+007F, U+0085, U+009F
      {"nbsp\xc2\xa0" "kept", 120, "nbsp\xc2\xa0" "kept"},          // U+00A0 is no control character
      {"abcdef", 3, "abc"},
      {"\n\na\n\nbc", 2, "ab"},                                     // removed characters do not count
      {repeat("\xf0\x9f\x98\x80", 5), 3, repeat("\xf0\x9f\x98\x80", 3)},  // U+1F600 is one character
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    // The input is quoted in the failure message because control characters would not show.
    EXPECT_EQ(push_printable_chars(c.text, c.limit), c.expected) << diagnostics::debug_quote(c.text);
  }
}

struct NotificationCase {
  std::string name;
  std::string title;
  std::optional<std::string> body;
  std::optional<std::string> source;
  // No value means that nothing is to be shown at all, unlike a notification without a body.
  std::optional<Notification> expected;
};

TEST(NotificationFor, CleansTheTextsAndBuildsTheBody) {
  const std::string long_title = repeat("t", 150);
  // 150 characters in 600 bytes; the cut to 120 leaves 480 bytes, so a limit counted in bytes
  // would fail.
  const std::string astral_title = repeat("\xf0\x9f\x98\x80", 150);
  // Whether a part is present is decided after cleaning, so an empty body with a source gives
  // "From My Server" without a leading line break. The only line break in a result is the one put
  // before the source. Body and source are cut separately before they are joined: the last case
  // ends with 300 + 6 + 100 = 406 characters.
  const NotificationCase cases[] = {
      {"title only", "Alert", std::nullopt, std::nullopt, Notification{"Alert", std::nullopt}},
      {"body only", "Alert", "Mod call", std::nullopt, Notification{"Alert", "Mod call"}},
      {"source only", "Alert", std::nullopt, "My Server", Notification{"Alert", "From My Server"}},
      {"body and source", "Alert", "Mod call", "My Server", Notification{"Alert", "Mod call\nFrom My Server"}},
      {"title of controls shows nothing", "\n", "body", "src", std::nullopt},
      {"empty title shows nothing", "", std::nullopt, std::nullopt, std::nullopt},
      {"title of spaces is shown", "   ", std::nullopt, std::nullopt, Notification{"   ", std::nullopt}},
      {"empty body with source", "Alert", "", "My Server", Notification{"Alert", "From My Server"}},
      {"control-only body without source", "Alert", "\n\t\x7f", std::nullopt, Notification{"Alert", std::nullopt}},
      {"control-only source", "Alert", "Mod call", "\r\n", Notification{"Alert", "Mod call"}},
      {"line breaks in the body go", "Alert", "one\ntwo\tthree", "S", Notification{"Alert", "onetwothree\nFrom S"}},
      {"title cut to 120", long_title, std::nullopt, std::nullopt, Notification{repeat("t", 120), std::nullopt}},
      {"astral title cut to 120 characters", astral_title, std::nullopt, std::nullopt,
       Notification{repeat("\xf0\x9f\x98\x80", 120), std::nullopt}},
      {"body cut to 300, source to 100", "Alert", repeat("b", 301), repeat("s", 101),
       Notification{"Alert", repeat("b", 300) + "\nFrom " + repeat("s", 100)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notification_for(c.title, c.body, c.source), c.expected) << c.name;
  }
}

// Records what the command hands over; refuses everything while `refusal` is set.
class RecordingNotifier final : public notify::Notifier {
 public:
  Result<void, std::string> post(Notification notification) override {
    // Returns before recording, so a refused notification leaves no trace in posted.
    if (refusal) return Err{*refusal};
    posted.push_back(std::move(notification));
    return Ok{};
  }
  std::optional<std::string> refusal;
  std::vector<Notification> posted;
};

TEST(NotifyCommand, HandsTheCleanedNotificationOverAndSkipsAnEmptyTitle) {
  RecordingNotifier notifier;
  notify(notifier, "Alert\n", std::string("Mod\ncall"), std::string("My Server"));
  notify(notifier, "\x1b", std::string("body"), std::nullopt);
  // Two commands but one post: the second title holds only an escape character and cleans to
  // nothing. ASSERT stops the test here because the next line reads element 0.
  ASSERT_EQ(notifier.posted.size(), 1u);
  EXPECT_EQ(notifier.posted[0], (Notification{"Alert", "Modcall\nFrom My Server"}));
}

TEST(NotifyCommand, RefusedNotificationIsDroppedWithAWarning) {
  // Created before the command runs, since the warning is logged during that call.
  testing::LogWatch watch;
  RecordingNotifier notifier;
  notifier.refusal = "16 notifications are already waiting";
  notify(notifier, "Alert", std::nullopt, std::nullopt);

  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "WARN");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib::commands");
  // The notifier's error text appears unchanged after the fixed prefix.
  EXPECT_EQ(records[0].message, "desktop notification dropped: 16 notifications are already waiting");
}

}  // namespace
}  // namespace tolvo::commands
