// The command `notify`: a desktop notification for an alert of a page. The texts are cleaned of control
// characters and cut to size here; showing happens on the notification worker, so the command answers
// at once and never waits for the desktop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/notify/notifier.hpp"

namespace tolvo::commands {

inline constexpr std::size_t notification_title_limit = 120;
inline constexpr std::size_t notification_body_limit = 300;
inline constexpr std::size_t notification_source_limit = 100;

// The characters of `text` in order without control characters (U+0000 to U+001F, U+007F to U+009F),
// stopping once `limit` characters are kept. Characters are Unicode scalar values. Nothing is trimmed.
std::string push_printable_chars(std::string_view text, std::size_t limit);

// The notification for the command's arguments, none when the title cleans to nothing. An empty cleaned
// body or source counts as absent; the source becomes a last line "From <source>" of the body.
std::optional<notify::Notification> notification_for(std::string_view title,
                                                      const std::optional<std::string>& body,
                                                      const std::optional<std::string>& source);

// Command `notify`: hands the notification to `notifier`. One that cannot be taken is dropped with a log
// line; the reply to the page is null either way.
void notify(notify::Notifier& notifier, std::string_view title, const std::optional<std::string>& body,
            const std::optional<std::string>& source);

}  // namespace tolvo::commands
