/*
 * Reads a mouse shortcut by taking the word after the last "+" as the button and then working
 * through the words before it from the left. Each word is trimmed and lower-cased before it is
 * compared, and one unknown or empty word makes the whole text no shortcut.
 */
#include "platform/hotkeys/mouse_shortcut.hpp"

#include <string>

#include "platform/base/ascii.hpp"
#include "platform/base/unicode.hpp"

namespace tolvo::hotkeys {
namespace {

// Trimming works on scalar values, so white space beyond ASCII, such as U+00A0, goes too; an
// invalid byte becomes U+FFFD, which no word contains.
std::string normalised_word(std::string_view word) {
  return ascii::to_lower(unicode::encode_utf8(unicode::trim_white_space(unicode::decode_utf8(word))));
}

std::optional<MouseButton> button_of(std::string_view word) {
  if (word == "mouse3") return MouseButton::mouse3;
  if (word == "mouse4") return MouseButton::mouse4;
  if (word == "mouse5") return MouseButton::mouse5;
  return std::nullopt;
}

bool set_modifier(MouseShortcut& shortcut, std::string_view word) {
  if (word == "ctrl" || word == "control" || word == "cmdorctrl" || word == "commandorcontrol") {
    shortcut.ctrl = true;
  } else if (word == "alt" || word == "option") {
    shortcut.alt = true;
  } else if (word == "shift") {
    shortcut.shift = true;
  } else if (word == "cmd" || word == "meta" || word == "super" || word == "command") {
    shortcut.meta = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<MouseShortcut> parse_mouse_shortcut(std::string_view text) {
  auto last_plus = text.rfind('+');
  std::string_view last = last_plus == std::string_view::npos ? text : text.substr(last_plus + 1);
  auto button = button_of(normalised_word(last));
  if (!button) return std::nullopt;

  MouseShortcut shortcut;
  shortcut.button = *button;
  // A button alone, such as "mouse4", is a shortcut with no modifiers.
  if (last_plus == std::string_view::npos) return shortcut;
  std::string_view modifiers = text.substr(0, last_plus);
  for (;;) {
    auto plus = modifiers.find('+');
    if (!set_modifier(shortcut, normalised_word(modifiers.substr(0, plus)))) return std::nullopt;
    if (plus == std::string_view::npos) return shortcut;
    modifiers.remove_prefix(plus + 1);
  }
}

}  // namespace tolvo::hotkeys
