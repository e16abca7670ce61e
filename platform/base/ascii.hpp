// Case folding for protocol words, names and paths. Only 'A' to 'Z' change: the C locale plays no part, and
// bytes of UTF-8 sequences pass through untouched.
#pragma once

#include <string>
#include <string_view>

namespace tolvo::ascii {

char to_lower(char c);
std::string to_lower(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

}  // namespace tolvo::ascii
