/*
 * Turns the texts of a page's alert into one desktop notification and posts it. Control runs from
 * notify to notification_for, which cleans the title, body and source separately, each with its
 * own limit, before joining them. An alert whose title cleans to nothing ends there and never
 * reaches the notifier, and a failed post ends as a warning in the log.
 */
#include "src/commands/notify.hpp"

#include "platform/base/unicode.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo::commands {
namespace {

constexpr std::string_view log_target = "tolvo_ondel_lib::commands";

// A cleaned optional text; empty after cleaning means absent.
std::optional<std::string> clean_optional(const std::optional<std::string>& text, std::size_t limit) {
  if (!text) return std::nullopt;
  std::string cleaned = push_printable_chars(*text, limit);
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace

std::string push_printable_chars(std::string_view text, std::size_t limit) {
  std::u32string kept;
  // The text is decoded first so that the limit counts characters, not bytes, and a cut never
  // splits a multi-byte sequence.
  for (char32_t c : unicode::decode_utf8(text)) {
    // Dropped control characters do not use up the limit: with a limit of 3, "a", tab, "bcd" gives
    // "abc".
    if (kept.size() == limit) break;
    if (!unicode::is_control(c)) kept.push_back(c);
  }
  return unicode::encode_utf8(kept);
}

std::optional<notify::Notification> notification_for(std::string_view title,
                                                      const std::optional<std::string>& body,
                                                      const std::optional<std::string>& source) {
  std::string cleaned_title = push_printable_chars(title, notification_title_limit);
  if (cleaned_title.empty()) return std::nullopt;
  auto cleaned_body = clean_optional(body, notification_body_limit);
  auto cleaned_source = clean_optional(source, notification_source_limit);

  std::optional<std::string> text = cleaned_body;
  // Body "Hi" and source "Ada" give "Hi", a line break and "From Ada"; without a body the text is
  // just "From Ada". The line break is added after cleaning, which would have removed it. The
  // joined text can therefore pass the body limit, up to 300 + 1 + 5 + 100 = 406 characters.
  if (cleaned_source) text = (cleaned_body ? *cleaned_body + "\n" : std::string()) + "From " + *cleaned_source;
  return notify::Notification{std::move(cleaned_title), std::move(text)};
}

void notify(notify::Notifier& notifier, std::string_view title, const std::optional<std::string>& body,
            const std::optional<std::string>& source) {
  auto notification = notification_for(title, body, source);
  if (!notification) return;
  auto posted = notifier.post(std::move(*notification));
  if (!posted) diagnostics::warn(log_target, "desktop notification dropped: " + posted.error());
}

}  // namespace tolvo::commands
