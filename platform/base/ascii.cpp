/*
 * Folds case one byte at a time, with the string fold and both comparisons built on the
 * single-character function, so 'K' (75) becomes 'k' (107).
 */
#include "platform/base/ascii.hpp"

#include <algorithm>

namespace tolvo::ascii {

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = to_lower(c);
  return lower;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_lower(x) == to_lower(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // The size check runs first, since substr would otherwise cut short; an empty prefix matches.
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace tolvo::ascii
