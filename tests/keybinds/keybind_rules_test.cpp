/*
 * Checks the rules that the keybind commands are built from, on plain values and without a file or
 * a registrar. The three check functions accept or refuse an argument with a fixed error text, and
 * combo_in_use looks for a clash without changing the record. The other functions change a
 * Keybinds in place and must keep ids unique and at most one capture keybind primary.
 * repair_keybinds restores those rules, and a keybind for each action, in a record that breaks
 * them.
 */
#include <gtest/gtest.h>

#include "src/config/keybind_rules.hpp"

namespace tolvo::config {
namespace {

// Counts copies of the text, not bytes: "é" takes two bytes in UTF-8, so 1000 copies are 2000
// bytes.
std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Keeps list order and duplicates, so one comparison shows which entries are left and where.
std::vector<std::string> ids(const Keybinds& keybinds) {
  std::vector<std::string> out;
  for (const auto& k : keybinds.capture) out.push_back(k.id);
  return out;
}

// Gives the flags in list order, so a missing primary or a second one shows up in the same
// comparison.
std::vector<bool> primaries(const Keybinds& keybinds) {
  std::vector<bool> out;
  for (const auto& k : keybinds.capture) out.push_back(k.is_primary);
  return out;
}

CaptureKeybind capture(std::string id, std::string combo, bool primary = false,
                       KeybindPlatform platform = KeybindPlatform::any) {
  return {std::move(id), std::move(combo), primary, "", platform};
}

// Only ASCII letters count, so "é" is refused. The line break case makes sure that the end of the
// text is checked too, and 64 and 65 bytes stand on either side of the limit.
TEST(KeybindIdRule, AcceptsOneTo64BytesOfLettersDigitsDashAndUnderscore) {
  const std::pair<std::string, bool> cases[] = {
      {"a", true},           {"capture-default", true}, {"kb_12", true},   {repeat("a", 64), true},
      {repeat("a", 65), false}, {"", false},            {"a b", false},    {"a.b", false},
      {"é", false},          {"a\n", false},
  };
  for (const auto& [id, valid] : cases) {
    auto checked = check_keybind_id(id);
    EXPECT_EQ(checked.ok(), valid) << id;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), AppError::runtime("that id is not valid"));
    }
  }
}

TEST(ComboRule, AcceptsShortPrintableAcceleratorsAndMouseShortcuts) {
  const std::string longest = repeat("Shift+", 9) + "Control+F1";  // 64 bytes
  // Nine times 6 bytes plus 10 is 64. The check stops the test if the text is ever changed and no
  // longer sits exactly on the limit.
  ASSERT_EQ(longest.size(), 64u);
  const std::pair<std::string, bool> cases[] = {
      {"CommandOrControl+Shift+X", true},
      {"commandorcontrol+shift+x", true},
      {"Escape", true},
      {"Shift+mouse4", true},
      {"mouse3", true},
      {longest, true},
      {repeat("Shift+", 9) + "Control+F12", false},  // 65 bytes
      {"Ctrl+ X", false},                            // the parser would trim it; the rule refuses spaces
      {"Ctrl+\tX", false},
      {"", false},
      {"Ctrl+é", false},
      {"Ctrl+Banana", false},
      {"Shift+mouse6", false},
      {"Ctrl+Shift", false},
  };
  // The refusals have different grounds: length, spaces or bytes outside printable ASCII, an
  // unknown key, a mouse button out of range, and modifiers with no key. All of them give the same
  // error text.
  for (const auto& [combo, valid] : cases) {
    auto checked = check_combo(combo);
    EXPECT_EQ(checked.ok(), valid) << combo;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), AppError::runtime("that shortcut is not valid"));
    }
  }
}

// An empty name is allowed, unlike an empty id or combination. U+0085 is a control character
// outside ASCII, stored as two bytes, so a test for bytes below 0x20 would miss it; U+00A0 lies
// just past that control range and is accepted.
TEST(KeybindNameRule, CountsCharactersAndRefusesControlCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"Main capture", true},
      {repeat("é", 1000), true},  // 2000 bytes, 1000 characters
      {repeat("a", 1001), false},
      {"a\tb", false},
      {"line\n", false},
      {"del\x7f", false},
      {"next\u0085line", false},
      {"nbsp\u00a0ok", true},
  };
  for (const auto& [name, valid] : cases) {
    auto checked = check_keybind_name(name);
    EXPECT_EQ(checked.ok(), valid) << name;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), AppError::runtime("that name is not valid"));
    }
  }
}

// The order matters for a space, 40 letters and a space: cutting first would leave only 39
// letters. U+3000 is a wide space outside ASCII, so trimming has to know Unicode white space, and
// the cut counts characters so that "ø" is not split.
TEST(KeybindNameRule, StoredLabelsAreTrimmedThenCutTo40Characters) {
  EXPECT_EQ(clean_keybind_name("  spaced out \u3000"), "spaced out");
  EXPECT_EQ(clean_keybind_name(repeat("b", 41)), repeat("b", 40));
  EXPECT_EQ(clean_keybind_name(repeat("ø", 45)), repeat("ø", 40));
  EXPECT_EQ(clean_keybind_name(" " + repeat("c", 40) + " "), repeat("c", 40));
  EXPECT_EQ(clean_keybind_name("   "), "");
}

TEST(ComboInUse, ComparesIgnoringCaseAcrossOverlappingPlatformsAndOtherActions) {
  // The default global keybinds stay in the record, which is why Escape and the copy combinations
  // count as taken below.
  Keybinds keybinds = default_keybinds();
  keybinds.capture = {capture("win", "F1", false, KeybindPlatform::windows),
                      capture("mac", "F2", false, KeybindPlatform::macos), capture("any", "F3"),
                      capture("empty", "")};
  using A = GlobalAction;
  // The id or action names the keybind being changed. Its own entry is left out of the search, and
  // for an id the platform of that entry decides which others overlap: "mac" may take F1 from
  // "win", but "any" may not.
  struct Case {
    const char* combo;
    std::optional<std::string> id;
    std::optional<GlobalAction> action;
    bool in_use;
  } cases[] = {
      {"f1", std::nullopt, std::nullopt, true},     // no id: platform "any" overlaps "windows"
      {"F1", "mac", std::nullopt, false},           // macos and windows may share
      {"F2", "win", std::nullopt, false},
      {"F1", "any", std::nullopt, true},
      {"F3", "any", std::nullopt, false},           // its own combination
      {"F3", "win", std::nullopt, true},
      {"F1", "nobody", std::nullopt, true},         // an unknown id counts as "any"
      {"", std::nullopt, std::nullopt, false},      // empty combinations never match
      {"ESCAPE", std::nullopt, std::nullopt, true},
      {"Escape", "any", std::nullopt, true},        // global keybinds count for capture keybinds
      {"Escape", std::nullopt, A::closeOverlay, false},
      {"Escape", std::nullopt, A::copyUsername, true},
      {"commandorcontrol+shift+c", std::nullopt, A::copyRawText, true},
      {"Cmd+Shift+C", std::nullopt, std::nullopt, false},  // other words for the keys are not compared
      {"F1 ", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(combo_in_use(keybinds, c.combo, c.id, c.action), c.in_use)
        << c.combo << " id=" << c.id.value_or("-") << " action=" << (c.action ? int(*c.action) : -1);
  }
}

// Gaps are filled: with kb_1 and kb_3 taken the answer is kb_2, not kb_4. Ids of another form do
// not count, and neither does the order of the list.
TEST(NextKeybindId, TakesTheFirstFreeNumber) {
  EXPECT_EQ(next_keybind_id({}), "kb_1");
  EXPECT_EQ(next_keybind_id({capture("kb_1", "F1"), capture("kb_3", "F3")}), "kb_2");
  EXPECT_EQ(next_keybind_id({capture("kb_2", "F1"), capture("capture-default", "F3")}), "kb_1");
}

TEST(PutCaptureCombo, ReplacesTheCombinationOfAnExistingKeybindOnly) {
  Keybinds keybinds = default_keybinds();
  // A name other than the default shows that the entry is edited and not replaced: id, flag, name
  // and platform must survive.
  keybinds.capture[0].name = "mine";
  put_capture_combo(keybinds, std::string("capture-default"), "F9");
  EXPECT_EQ(keybinds.capture, (std::vector<CaptureKeybind>{{"capture-default", "F9", true, "mine", KeybindPlatform::any}}));
}

// An id that is not in the list is not adopted; the entry gets kb_1. It becomes primary because
// the list was empty, and the second finds one entry and stays unflagged.
TEST(PutCaptureCombo, AddsUnderAFreshIdAndMakesOnlyTheFirstPrimary) {
  Keybinds keybinds;
  put_capture_combo(keybinds, std::string("chosen-by-page"), "F1");
  put_capture_combo(keybinds, std::nullopt, "F2");
  EXPECT_EQ(keybinds.capture, (std::vector<CaptureKeybind>{capture("kb_1", "F1", true), capture("kb_2", "F2", false)}));
}

TEST(RemoveCaptureKeybind, KeepsOnePrimaryWhileAnyAreLeft) {
  Keybinds keybinds;
  keybinds.capture = {capture("a", "F1"), capture("b", "F2", true), capture("b", "F3"), capture("c", "F4")};

  // Both entries called "b" go, the primary among them, so the flag passes to "a", the first one
  // left.
  remove_capture_keybind(keybinds, "b");
  EXPECT_EQ(ids(keybinds), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(primaries(keybinds), (std::vector<bool>{true, false}));

  // "c" was not primary, so "a" simply keeps the flag.
  remove_capture_keybind(keybinds, "c");
  EXPECT_EQ(primaries(keybinds), (std::vector<bool>{true}));

  remove_capture_keybind(keybinds, "a");
  EXPECT_TRUE(keybinds.capture.empty());
}

// An action may have several keybinds. Only the first, F1, becomes F5 while F2 stays, and
// closeOverlay, which has none, is added at the end.
TEST(SetGlobalCombo, ChangesTheFirstKeybindOfTheActionOrAppendsOne) {
  Keybinds keybinds;
  keybinds.global = {{GlobalAction::copyUsername, "F1"}, {GlobalAction::copyUsername, "F2"}};
  set_global_combo(keybinds, GlobalAction::copyUsername, "F5");
  set_global_combo(keybinds, GlobalAction::closeOverlay, "F6");
  EXPECT_EQ(keybinds.global, (std::vector<GlobalKeybind>{{GlobalAction::copyUsername, "F5"},
                                                         {GlobalAction::copyUsername, "F2"},
                                                         {GlobalAction::closeOverlay, "F6"}}));
}

// The flag is set on a match and cleared elsewhere, so an id without a match clears them all.
// Callers that need a primary must pass a known id.
TEST(SetPrimaryCaptureKeybind, AnUnknownIdLeavesNonePrimary) {
  Keybinds keybinds;
  keybinds.capture = {capture("a", "F1", true), capture("b", "F2")};
  set_primary_capture_keybind(keybinds, "b");
  EXPECT_EQ(primaries(keybinds), (std::vector<bool>{false, true}));
  set_primary_capture_keybind(keybinds, "zzz");
  EXPECT_EQ(primaries(keybinds), (std::vector<bool>{false, false}));
}

TEST(RepairKeybinds, MakesIdsUniqueAndOnePrimary) {
  struct Case {
    std::vector<CaptureKeybind> capture;
    std::vector<std::string> ids;
    std::vector<bool> primaries;
  } cases[] = {
      {{capture("a", "F1"), capture("a", "F2")}, {"a", "kb_1"}, {true, false}},
      // The new id is free in the whole list, later entries included.
      {{capture("a", "F1"), capture("a", "F2"), capture("kb_1", "F3", true)}, {"a", "kb_2", "kb_1"}, {false, false, true}},
      {{capture("kb_1", "F1", true), capture("kb_1", "F2", true)}, {"kb_1", "kb_2"}, {true, false}},
      {{capture("x", "F1"), capture("y", "F2", true), capture("z", "F3", true)}, {"x", "y", "z"}, {false, true, false}},
      {{}, {}, {}},
  };
  // The first holder of an id keeps it and later ones are renamed; in the second case kb_1 is
  // taken further down, so the new id is kb_2. Of several primaries the first stays, and with none
  // the first entry is chosen.
  for (auto& c : cases) {
    Keybinds keybinds;
    keybinds.capture = c.capture;
    // With a keybind for each action already present, the repair has only the capture list to work
    // on.
    keybinds.global = default_keybinds().global;
    repair_keybinds(keybinds);
    EXPECT_EQ(ids(keybinds), c.ids);
    EXPECT_EQ(primaries(keybinds), c.primaries);
  }
}

TEST(RepairKeybinds, GivesEveryActionWithoutAKeybindItsDefault) {
  Keybinds keybinds;
  keybinds.global = {{GlobalAction::copyUsername, "F7"}, {GlobalAction::copyUsername, "F8"}};
  // Existing entries stay, the repeated action included. The missing defaults follow in the order
  // closeOverlay, copyRawText.
  repair_keybinds(keybinds);
  EXPECT_EQ(keybinds.global, (std::vector<GlobalKeybind>{{GlobalAction::copyUsername, "F7"},
                                                         {GlobalAction::copyUsername, "F8"},
                                                         {GlobalAction::closeOverlay, "Escape"},
                                                         {GlobalAction::copyRawText, "CommandOrControl+Shift+R"}}));
  // An empty capture list is valid and is not refilled, or a user who deleted all capture keybinds
  // would get one back.
  EXPECT_TRUE(keybinds.capture.empty());
}

}  // namespace
}  // namespace tolvo::config
