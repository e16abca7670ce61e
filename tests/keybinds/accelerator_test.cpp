/*
 * Checks how shortcut texts are read, for keyboard shortcuts and for mouse buttons. Both parsers
 * take words joined by +, with modifiers first in any order and case and the key or button last. A
 * keyboard text becomes modifier bits plus an X11 keysym name, or an error that says what is
 * wrong; a mouse text becomes a set of flags and a button, or nothing. Most tests are tables, so a
 * new spelling usually needs just one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/hotkeys/accelerator.hpp"
#include "platform/hotkeys/mouse_shortcut.hpp"

namespace tolvo::hotkeys {
namespace {

// One row of the table: the text, the expected modifier bits (0 for none) and the expected keysym
// name.
struct ParseCase {
  const char* text;
  std::uint8_t modifiers;
  const char* keysym;
};

constexpr std::uint8_t ctrl = modifier_control, shift = modifier_shift, alt = modifier_alt, super = modifier_super;

// Letters give the lower-case keysym even with Shift, which is reported only as a modifier. Since
// + separates the words, the plus key has to be written Plus. A repeated modifier sets the same
// bit again, so "Shift+Shift+A" reads like "Shift+A", and spaces around words are dropped.
TEST(ParseAccelerator, ReadsModifierWordsAndKeysAsX11Keysyms) {
  const ParseCase cases[] = {
      {"CommandOrControl+Shift+X", ctrl | shift, "x"},
      {"CommandOrControl+Shift+C", ctrl | shift, "c"},
      {"CommandOrControl+Shift+R", ctrl | shift, "r"},
      {"Escape", 0, "Escape"},
      {"CmdOrCtrl+7", ctrl, "7"},
      {"commandorcontrol+shift+x", ctrl | shift, "x"},
      {"Control+Alt+Delete", ctrl | alt, "Delete"},
      {"Ctrl+Option+Tab", ctrl | alt, "Tab"},
      {"Super+Space", super, "space"},
      {"Meta+Enter", super, "Return"},
      {"Command+Esc", super, "Escape"},
      {"Cmd+Shift+F5", super | shift, "F5"},
      {"F24", 0, "F24"},
      {"Alt+Up", alt, "Up"},
      {"Alt+ArrowLeft", alt, "Left"},
      {"Shift+Backquote", shift, "grave"},
      {"Ctrl+`", ctrl, "grave"},
      {"Ctrl+Plus", ctrl, "plus"},
      {"Ctrl+-", ctrl, "minus"},
      {"Ctrl+PageDown", ctrl, "Page_Down"},
      {"Shift+Backspace", shift, "BackSpace"},
      {"Ctrl+num7", ctrl, "KP_7"},
      {"Shift+Shift+A", shift, "a"},
      {" Ctrl + A ", ctrl, "a"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    // Stops at the first text that fails to parse, since the lines below need a value to look
    // into.
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed->keysym, c.keysym) << c.text;
  }
}

// Every key name the keybinds page records, with the keysym the grab must use.
TEST(ParseAccelerator, ReadsEveryKeyNameThePageRecords) {
  const std::pair<const char*, const char*> cases[] = {
      {"Q", "q"},
      {"0", "0"},
      {"F13", "F13"},
      {"Numpad0", "KP_0"},
      {"Numpad9", "KP_9"},
      {"NumpadAdd", "KP_Add"},
      {"NumpadSubtract", "KP_Subtract"},
      {"NumpadMultiply", "KP_Multiply"},
      {"NumpadDivide", "KP_Divide"},
      {"NumpadDecimal", "KP_Decimal"},
      {"NumpadEnter", "KP_Enter"},
      {"Insert", "Insert"},
      {"Home", "Home"},
      {"End", "End"},
      {"PageUp", "Page_Up"},
      {"PageDown", "Page_Down"},
      {"Pause", "Pause"},
      {"ScrollLock", "Scroll_Lock"},
      {"Backquote", "grave"},
      {"Minus", "minus"},
      {"Equal", "equal"},
      {"BracketLeft", "bracketleft"},
      {"BracketRight", "bracketright"},
      {"Backslash", "backslash"},
      {"Semicolon", "semicolon"},
      {"Quote", "apostrophe"},
      {"Comma", "comma"},
      {"Period", "period"},
      {"Slash", "slash"},
      {"Space", "space"},
      {"Up", "Up"},
      {"Down", "Down"},
      {"Left", "Left"},
      {"Right", "Right"},
      {"Escape", "Escape"},
      {"Enter", "Return"},
      {"Tab", "Tab"},
      {"Backspace", "BackSpace"},
      {"Delete", "Delete"},
  };
  for (const auto& [key, keysym] : cases) {
    // Every key gets the same two modifiers in front, so a name must also work as the last part of
    // a longer text.
    auto parsed = parse_accelerator(std::string("CommandOrControl+Alt+") + key);
    ASSERT_TRUE(parsed.ok()) << key << ": " << parsed.error();
    EXPECT_EQ(parsed->keysym, keysym) << key;
  }
  // Numpad digits run from 0 to 9 only, and the plus key there is called NumpadAdd.
  EXPECT_FALSE(parse_accelerator("Numpad10").ok());
  EXPECT_FALSE(parse_accelerator("NumpadPlus").ok());
}

TEST(ParseAccelerator, RefusesTextsWithoutExactlyOneKnownKeyAtTheEnd) {
  // The rows cover blank text, modifiers without a key, empty parts around a +, a key before the
  // end, two keys, mouse buttons, and unknown names. Function keys must lie from F1 to F24 and be
  // written without a leading zero, so F0, F25 and F05 all fail.
  const char* cases[] = {
      "",        "   ",          "Shift",         "Ctrl+Shift",   "Ctrl+",      "+A",
      "Ctrl++A", "A+Shift",      "Ctrl+A+B",      "Shift+mouse4", "mouse3",     "F0",
      "F25",     "F05",          "Ctrl+Hyper+A",  "Ctrl+AB",      "Ctrl+é",     "num10",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_accelerator(text).ok()) << text;
}

TEST(ParseAccelerator, ErrorsSayWhatIsWrong) {
  // The message repeats the word as it was typed, capitals included.
  EXPECT_EQ(parse_accelerator("Ctrl+Banana").error(), "unknown key `Banana`");
  // The parts before the last are read as modifiers, so the complaint is about A and not about the
  // trailing Shift.
  EXPECT_EQ(parse_accelerator("A+Shift").error(), "`A` is not a modifier; the key must come last");
  EXPECT_EQ(parse_accelerator("Ctrl+Shift").error(), "the shortcut has modifiers but no key");
}

TEST(ParseAccelerator, TextsNamingTheSameKeysParseEqual) {
  // Equality looks at the parsed result, so word order, case and alternative names make no
  // difference.
  EXPECT_EQ(parse_accelerator("CommandOrControl+Shift+X").value(), parse_accelerator("shift+ctrl+x").value());
  EXPECT_EQ(parse_accelerator("Esc").value(), parse_accelerator("ESCAPE").value());
  EXPECT_EQ(parse_accelerator("Option+`").value(), parse_accelerator("Alt+Backquote").value());
  // On this platform Cmd is the Super key, not Control.
  EXPECT_NE(parse_accelerator("Cmd+Shift+X").value(), parse_accelerator("CommandOrControl+Shift+X").value());
  EXPECT_NE(parse_accelerator("Ctrl+X").value(), parse_accelerator("Ctrl+Shift+X").value());
}

TEST(ParseMouseShortcut, ReadsModifiersAndTheButtonLast) {
  // The four flags stand for Control, Alt, Shift and Super, in that order, so "shift+mouse4" sets
  // the third. Swapping two of them would still compile, as all are plain booleans.
  EXPECT_EQ(parse_mouse_shortcut("shift+mouse4"), (MouseShortcut{false, false, true, false, MouseButton::mouse4}));
  EXPECT_EQ(parse_mouse_shortcut("Ctrl+Mouse5"), (MouseShortcut{true, false, false, false, MouseButton::mouse5}));
  EXPECT_EQ(parse_mouse_shortcut("mouse3"), (MouseShortcut{false, false, false, false, MouseButton::mouse3}));
  EXPECT_EQ(parse_mouse_shortcut(" CmdOrCtrl + Option+Meta+Shift+Shift+MOUSE3 "),
            (MouseShortcut{true, true, true, true, MouseButton::mouse3}));
  // Command alone sets the Super flag, whereas CmdOrCtrl in the case above sets Control, matching
  // the keyboard parser.
  EXPECT_EQ(parse_mouse_shortcut("Command+mouse4"), (MouseShortcut{false, false, false, true, MouseButton::mouse4}));
}

TEST(ParseMouseShortcut, RefusesOtherTexts) {
  // Refused are an unknown button, a button that is not last, empty parts, an unknown modifier, a
  // keyboard key, and "mouse" without a number. The result is simply empty, with no reason given.
  for (const char* text : {"shift+mouse6", "mouse4+shift", "shift++mouse4", "+mouse4", "Hyper+mouse4", "Shift+X",
                           "", "mouse"}) {
    EXPECT_FALSE(parse_mouse_shortcut(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace tolvo::hotkeys
