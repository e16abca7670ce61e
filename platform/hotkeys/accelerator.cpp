/*
 * Turns shortcut text into modifier bits and one keysym name. parse_accelerator splits the text at
 * every "+", trims each part and lower-cases it; each part but the last is looked up as a
 * modifier, and the last goes through keysym_of, which tries letters and digits, function keys and
 * keypad digits before the table. Different spellings of one key or modifier meet in the same
 * value, which is what lets two Accelerators be compared directly. The tables are constant and
 * nothing is kept between calls.
 */
#include "platform/hotkeys/accelerator.hpp"

#include <array>
#include <optional>
#include <vector>

#include "platform/base/ascii.hpp"

namespace tolvo::hotkeys {
namespace {

// Lookups compare `name` exactly with an already lower-cased word, so an entry with a capital in
// `name` would never match. `keysym` keeps its case, since X11 keysym names are case-sensitive.
struct Word {
  std::string_view name;  // lower case
  std::string_view keysym;
};

// "plus" is needed as a word because the text is split at every "+": "Ctrl++" yields two empty
// parts and is refused, while "Ctrl+Plus" works.
constexpr auto named_keys = std::to_array<Word>({
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"arrowup", "Up"},
    {"down", "Down"},
    {"arrowdown", "Down"},
    {"left", "Left"},
    {"arrowleft", "Left"},
    {"right", "Right"},
    {"arrowright", "Right"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"printscreen", "Print"},
    {"pause", "Pause"},
    {"plus", "plus"},
    {"backquote", "grave"},
    {"`", "grave"},
    {"minus", "minus"},
    {"-", "minus"},
    {"equal", "equal"},
    {"=", "equal"},
    {"bracketleft", "bracketleft"},
    {"[", "bracketleft"},
    {"bracketright", "bracketright"},
    {"]", "bracketright"},
    {"backslash", "backslash"},
    {"\\", "backslash"},
    {"semicolon", "semicolon"},
    {";", "semicolon"},
    {"quote", "apostrophe"},
    {"'", "apostrophe"},
    {"comma", "comma"},
    {",", "comma"},
    {"period", "period"},
    {".", "period"},
    {"slash", "slash"},
    {"/", "slash"},
    {"numdec", "KP_Decimal"},
    {"numpaddecimal", "KP_Decimal"},
    {"numpadadd", "KP_Add"},
    {"numpadsubtract", "KP_Subtract"},
    {"numpadmultiply", "KP_Multiply"},
    {"numpaddivide", "KP_Divide"},
    {"numpadenter", "KP_Enter"},
    {"numadd", "KP_Add"},
    {"numsub", "KP_Subtract"},
    {"nummult", "KP_Multiply"},
    {"numdiv", "KP_Divide"},
    {"volumeup", "XF86AudioRaiseVolume"},
    {"volumedown", "XF86AudioLowerVolume"},
    {"volumemute", "XF86AudioMute"},
    {"mediaplaypause", "XF86AudioPlay"},
    {"medianexttrack", "XF86AudioNext"},
    {"mediaprevioustrack", "XF86AudioPrev"},
    {"mediastop", "XF86AudioStop"},
});

struct ModifierWord {
  std::string_view name;  // lower case
  Modifier modifier;
};

// "commandorcontrol" and its short forms mean Control, yet "command" alone means Super, so the two
// are different shortcuts.
constexpr auto modifier_words = std::to_array<ModifierWord>({
    {"control", modifier_control},
    {"ctrl", modifier_control},
    {"commandorcontrol", modifier_control},
    {"commandorctrl", modifier_control},
    {"cmdorcontrol", modifier_control},
    {"cmdorctrl", modifier_control},
    {"shift", modifier_shift},
    {"alt", modifier_alt},
    {"option", modifier_alt},
    {"super", modifier_super},
    {"meta", modifier_super},
    {"command", modifier_super},
    {"cmd", modifier_super},
});

std::string_view trim_ascii_space(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<Modifier> modifier_of(std::string_view word) {
  for (const auto& m : modifier_words) {
    if (m.name == word) return m.modifier;
  }
  return std::nullopt;
}

// A number from `low` to `high` written in plain decimal without leading zeros, as in "F12" or "num7".
std::optional<int> small_number(std::string_view digits, int low, int high) {
  // Two digits at most keeps `n` under 100, so it cannot overflow. "0" passes this test, "07" does
  // not.
  if (digits.empty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::optional<std::string> keysym_of(std::string_view word) {
  if (word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= '0' && word[0] <= '9'))) {
    // The lower-case letter is itself the keysym; Shift stays a separate modifier bit, so
    // "Shift+X" gives "x" with modifier_shift.
    return std::string(word);
  }
  if (word.size() >= 2 && word[0] == 'f') {
    // "f" alone was taken as a letter above; "f25" falls through to the table, where nothing
    // matches.
    if (auto n = small_number(word.substr(1), 1, 24)) return "F" + std::to_string(*n);
  }
  // "num7" and "numpad7", the name the keybinds page records.
  for (std::string_view prefix : {std::string_view("num"), std::string_view("numpad")}) {
    // The exact length keeps "numpad7" from being read under the prefix "num" and leaves words
    // such as "numadd" to the table.
    if (word.size() == prefix.size() + 1 && word.substr(0, prefix.size()) == prefix) {
      if (auto n = small_number(word.substr(prefix.size()), 0, 9)) return "KP_" + std::to_string(*n);
    }
  }
  for (const auto& key : named_keys) {
    if (key.name == word) return std::string(key.keysym);
  }
  return std::nullopt;
}

std::vector<std::string_view> split_at_plus(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto plus = text.find('+');
    parts.push_back(trim_ascii_space(text.substr(0, plus)));
    // Without a "+" the whole text is one part, so the list is never empty and the caller may use
    // back().
    if (plus == std::string_view::npos) return parts;
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

Result<Accelerator, std::string> parse_accelerator(std::string_view text) {
  // Tested first, as blank text would otherwise be one empty part and be reported as ending
  // without a key.
  if (trim_ascii_space(text).empty()) return Err{std::string("the shortcut is empty")};
  auto parts = split_at_plus(text);
  Accelerator parsed;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty()) return Err{std::string("a part between two \"+\" is empty")};
    auto modifier = modifier_of(ascii::to_lower(parts[i]));
    if (!modifier) return Err{"`" + std::string(parts[i]) + "` is not a modifier; the key must come last"};
    // Bits are or-ed in, so order and repeats make no difference: "Ctrl+Control+X" equals
    // "Ctrl+X".
    parsed.modifiers |= *modifier;
  }
  std::string_view key = parts.back();
  if (key.empty()) return Err{std::string("the shortcut ends without a key")};
  std::string word = ascii::to_lower(key);
  // Catches "Ctrl+Shift", which keysym_of would otherwise leave to be reported as an unknown key.
  if (modifier_of(word)) return Err{std::string("the shortcut has modifiers but no key")};
  auto keysym = keysym_of(word);
  if (!keysym) return Err{"unknown key `" + std::string(key) + "`"};
  parsed.keysym = std::move(*keysym);
  return parsed;
}

}  // namespace tolvo::hotkeys
