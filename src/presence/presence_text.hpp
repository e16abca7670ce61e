// The texts an activity may show: trimmed, limited, and never a lone character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvo::presence {

inline constexpr std::size_t PRESENCE_TEXT_MAX_CHARS = 128;

// Appends at most `count` characters (Unicode scalar values) of `text` to `out`, never cutting inside one.
void push_chars_limited(std::string& out, std::string_view text, std::size_t count);

// Trimmed of Unicode white space at both ends, then cut to 128 characters (not trimmed again); none when
// fewer than 2 characters are left.
std::optional<std::string> clean_presence_text(std::string_view text);

}  // namespace tolvo::presence
