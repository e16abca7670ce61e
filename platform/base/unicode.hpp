// Text helpers that count in Unicode scalar values, as the user sees characters, not in bytes.
#pragma once

#include <string>
#include <string_view>

namespace tolvo::unicode {

bool is_valid_utf8(std::string_view text);

// Decodes valid UTF-8; an invalid sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// Code points 0 to 31 and 127 to 159.
bool is_control(char32_t c);
// Invisible characters that change how the text around them shows: the format characters (bidirectional
// controls, zero-width characters, the byte order mark) and the line and paragraph separators.
bool is_format_or_separator(char32_t c);

std::u32string trim_white_space(std::u32string_view text);
// The first `count` scalar values.
std::u32string take(std::u32string_view text, std::size_t count);

}  // namespace tolvo::unicode
