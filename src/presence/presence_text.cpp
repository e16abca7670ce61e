/*
 * Decodes UTF-8 to code points before trimming or cutting, then encodes the result again, so
 * lengths count characters and not bytes.
 */
#include "src/presence/presence_text.hpp"

#include <algorithm>

#include "platform/base/unicode.hpp"

namespace tolvo::presence {

void push_chars_limited(std::string& out, std::string_view text, std::size_t count) {
  out += unicode::encode_utf8(unicode::take(unicode::decode_utf8(text), count));
}

std::optional<std::string> clean_presence_text(std::string_view text) {
  const std::u32string trimmed = unicode::trim_white_space(unicode::decode_utf8(text));
  // All-white-space text trims to size 0 and also ends here.
  if (std::min(trimmed.size(), PRESENCE_TEXT_MAX_CHARS) < 2) return std::nullopt;
  std::string cleaned;
  push_chars_limited(cleaned, unicode::encode_utf8(trimmed), PRESENCE_TEXT_MAX_CHARS);
  return cleaned;
}

}  // namespace tolvo::presence
