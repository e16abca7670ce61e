/*
 * Runs a Shortcuts object against in-memory hotkeys and targets, and checks which keys it
 * registers, what it logs and what a press does. A test edits the keybinds or settings in the
 * shared AppState, calls apply_keybinds and compares the returned list of failed combos and the
 * registered keys, in order. The close key has a second path: sync_close_key is given the
 * overlay's visibility and holds or releases that key between runs. The last test goes through the
 * keybind commands, which call back into the same object.
 */
#include <gtest/gtest.h>

#include "src/config/keybind_commands.hpp"
#include "src/shortcuts/shortcuts.hpp"
#include "src/state/app_state.hpp"
#include "tests/core/test_support.hpp"
#include "tests/shortcuts/fake_hotkeys.hpp"

namespace tolvo::shortcuts {
namespace {

using config::CaptureKeybind;
using config::GlobalAction;
using config::GlobalKeybind;
using config::KeybindPlatform;
using config::Keybinds;

config::Settings settings_with_capture(bool on) {
  config::Settings settings;
  settings.behaviour.capture_enabled = on;
  return settings;
}

// The tests expect capture keys to be registered ahead of global ones, each group in list order,
// so the order of the arguments shows up in the expected key lists.
Keybinds keybinds(std::vector<CaptureKeybind> capture, std::vector<GlobalKeybind> global) {
  return {std::move(capture), std::move(global)};
}

// Braced initialisers are evaluated left to right, so the id is built from combo before combo is
// moved into the second field. For "F9" the id is "k-F9".
CaptureKeybind capture(std::string combo, KeybindPlatform platform = KeybindPlatform::any) {
  return {"k-" + combo, std::move(combo), false, "", platform};
}

// Keeps the warnings of the shortcuts log target and drops other levels and targets, so that tests
// can compare the whole list exactly.
std::vector<std::string> warnings(const testing::LogWatch& log) {
  std::vector<std::string> out;
  for (const auto& record : log.records()) {
    if (record.target == log_target && record.level == diagnostics::level_name(diagnostics::Level::Warn)) out.push_back(record.message);
  }
  return out;
}

// The member order matters: shortcuts is built from hotkeys, app and targets, so it comes last and
// is destroyed first. Capture is switched on here because with it off no key is registered.
class ShortcutsTest : public ::testing::Test {
 protected:
  void set_keybinds(Keybinds next) { app.keybinds.replace(std::move(next)); }

  state::AppState app{settings_with_capture(true), config::default_keybinds()};
  FakeHotkeys hotkeys;
  FakeTargets targets;
  Shortcuts shortcuts{hotkeys, app, targets};
};

TEST_F(ShortcutsTest, DefaultKeybindsHoldCaptureAndCopyKeysButNotTheCloseKeyWhileHidden) {
  EXPECT_TRUE(shortcuts.apply_keybinds().empty());

  EXPECT_EQ(hotkeys.keys(), (std::vector{key("Ctrl+Shift+X"), key("Ctrl+Shift+C"), key("Ctrl+Shift+R")}));
  // close_key() tells which key is configured, not whether it is held: Escape is missing from the
  // registered keys above because the overlay is hidden.
  EXPECT_EQ(shortcuts.close_key(), key("Escape"));
}

// The first run registers the default keys, so the empty list after the second proves that they
// were released. Shift+Mouse4 would be reported as a failure with capture on; here it must not be.
TEST_F(ShortcutsTest, CaptureOffRegistersNothingAndReportsNothing) {
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  app.settings.replace(settings_with_capture(false));
  set_keybinds(keybinds({capture("Shift+Mouse4")}, {{GlobalAction::closeOverlay, "Escape"}}));
  targets.overlay_visible = true;

  EXPECT_TRUE(shortcuts.apply_keybinds().empty());
  EXPECT_TRUE(hotkeys.keys().empty());
  EXPECT_EQ(shortcuts.close_key(), std::nullopt);
  shortcuts.sync_close_key(targets.overlay_visible);
  EXPECT_TRUE(hotkeys.keys().empty());
}

TEST_F(ShortcutsTest, FailuresAreWarnedAndListedInOrderWhileTheRestIsRegistered) {
  testing::LogWatch log;
  hotkeys.refused = {key("F9")};
  // Three of the six capture entries fail, each for another reason: a mouse combo for any
  // platform, an unknown key name and a refused key. The Windows-only Mouse5 and the empty combo
  // are skipped without a warning, and F8 still registers although it follows the failures. The
  // expectations hold on a platform other than Windows.
  set_keybinds(keybinds({capture("Shift+Mouse4"), capture("Mouse5", KeybindPlatform::windows),
                         capture("Ctrl+Shift+Nope"), capture("F9"), capture("F8"), capture("")},
                        {{GlobalAction::copyUsername, "Alt+C"}}));

  EXPECT_EQ(shortcuts.apply_keybinds(), (std::vector<std::string>{"Shift+Mouse4", "Ctrl+Shift+Nope", "F9"}));
  EXPECT_EQ(hotkeys.keys(), (std::vector{key("F8"), key("Alt+C")}));
  const auto warned = warnings(log);
  ASSERT_EQ(warned.size(), 3u);
  EXPECT_EQ(warned[0], "mouse shortcut Shift+Mouse4 only works on Windows");
  EXPECT_TRUE(warned[1].starts_with("could not parse shortcut Ctrl+Shift+Nope: ")) << warned[1];
  EXPECT_EQ(warned[2], "could not register shortcut F9: already taken by another program");
}

// The global entries spell the same two keys in another way, so duplicates have to be found on the
// parsed key and not on the text. Capture comes first and wins, which leaves no close key, and
// both presses count as captures.
TEST_F(ShortcutsTest, FirstKeybindKeepsAHotKeyAndLaterSpellingsOfItAreSilentlySkipped) {
  testing::LogWatch log;
  set_keybinds(keybinds({capture("Escape"), capture("Ctrl+Shift+X")},
                        {{GlobalAction::closeOverlay, "escape"}, {GlobalAction::copyRawText, "control+shift+x"}}));

  EXPECT_TRUE(shortcuts.apply_keybinds().empty());
  EXPECT_TRUE(warnings(log).empty());
  EXPECT_EQ(shortcuts.close_key(), std::nullopt);
  EXPECT_TRUE(hotkeys.press("Escape"));
  EXPECT_TRUE(hotkeys.press("Ctrl+Shift+X"));
  EXPECT_EQ(targets.captures, 2);
  EXPECT_TRUE(targets.clipboard.empty());
}

TEST_F(ShortcutsTest, EachRunRegistersOnlyTheKeybindsOfThatMoment) {
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  // Ctrl+Shift+C is in both the old and the new set, so it must still be registered after the run,
  // while the other default keys go. With no closeOverlay entry the close key is forgotten too.
  set_keybinds(keybinds({capture("F7")}, {{GlobalAction::copyUsername, "Ctrl+Shift+C"}}));

  EXPECT_TRUE(shortcuts.apply_keybinds().empty());
  EXPECT_EQ(hotkeys.keys(), (std::vector{key("F7"), key("Ctrl+Shift+C")}));
  EXPECT_EQ(shortcuts.close_key(), std::nullopt);
}

TEST_F(ShortcutsTest, PressesActAndReleasesDoNothing) {
  ocr::Candidate chosen;
  // The two texts differ by the leading @, so the clipboard shows which copy action ran.
  chosen.username = "Ana_Plays";
  chosen.raw = "@Ana_Plays";
  app.chosen.replace(chosen);
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  targets.overlay_visible = true;
  // Escape is not registered until the overlay is reported visible, and the loops below need all
  // four keys.
  shortcuts.sync_close_key(targets.overlay_visible);

  for (const char* text : {"Ctrl+Shift+X", "Ctrl+Shift+C", "Ctrl+Shift+R", "Escape"}) {
    ASSERT_TRUE(hotkeys.send(key(text), KeyState::released)) << text;
  }
  EXPECT_EQ(targets.captures, 0);
  EXPECT_EQ(targets.closes, 0);
  EXPECT_TRUE(targets.clipboard.empty());

  for (const char* text : {"Ctrl+Shift+X", "Ctrl+Shift+C", "Ctrl+Shift+R", "Escape"}) hotkeys.press(text);
  EXPECT_EQ(targets.captures, 1);
  EXPECT_EQ(targets.closes, 1);
  // The order follows the presses: Ctrl+Shift+C copies the username, then Ctrl+Shift+R the raw
  // text.
  EXPECT_EQ(targets.clipboard, (std::vector<std::string>{"Ana_Plays", "@Ana_Plays"}));
}

// app.chosen is left unset here, so the copy keys have nothing to copy and must not write an empty
// text.
TEST_F(ShortcutsTest, CopyBeforeAnyCaptureLeavesTheClipboardAlone) {
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  hotkeys.press("Ctrl+Shift+C");
  hotkeys.press("Ctrl+Shift+R");
  EXPECT_TRUE(targets.clipboard.empty());
}

TEST_F(ShortcutsTest, CloseKeyIsHeldOnlyWhileTheOverlayShows) {
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  ASSERT_FALSE(hotkeys.is_registered(key("Escape")));

  targets.overlay_visible = true;
  shortcuts.sync_close_key(targets.overlay_visible);
  EXPECT_TRUE(hotkeys.is_registered(key("Escape")));
  shortcuts.sync_close_key(targets.overlay_visible);  // already held: nothing to do
  EXPECT_TRUE(hotkeys.is_registered(key("Escape")));

  targets.overlay_visible = false;
  shortcuts.sync_close_key(targets.overlay_visible);
  EXPECT_FALSE(hotkeys.is_registered(key("Escape")));
  // Releasing the key keeps it configured, so the next showing of the overlay can hold it again.
  EXPECT_EQ(shortcuts.close_key(), key("Escape"));
}

TEST_F(ShortcutsTest, NewCloseKeyIsHeldAtOnceWhenKeybindsChangeWhileTheOverlayShows) {
  targets.overlay_visible = true;
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  ASSERT_TRUE(hotkeys.is_registered(key("Escape")));

  auto next = config::default_keybinds();
  // Relies on the first default global keybind being the one that closes the overlay.
  next.global[0].combo = "Ctrl+Q";
  set_keybinds(next);
  EXPECT_TRUE(shortcuts.apply_keybinds().empty());
  // No sync_close_key call comes in between: apply_keybinds itself has to swap the held key when
  // the overlay is visible.
  EXPECT_TRUE(hotkeys.is_registered(key("Ctrl+Q")));
  EXPECT_FALSE(hotkeys.is_registered(key("Escape")));
  EXPECT_EQ(shortcuts.close_key(), key("Ctrl+Q"));
}

TEST_F(ShortcutsTest, CloseKeyFailuresAreLoggedAndLeaveTheKeyAsItWas) {
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  // The watch starts after the first run, so the list at the end holds just the warnings of the
  // sync calls.
  testing::LogWatch log;

  hotkeys.refused = {key("Escape")};
  targets.overlay_visible = true;
  shortcuts.sync_close_key(targets.overlay_visible);
  EXPECT_FALSE(hotkeys.is_registered(key("Escape")));

  hotkeys.refused.clear();
  // Once the refusal is lifted, the same call succeeds, so an earlier failure must not be
  // remembered as held.
  shortcuts.sync_close_key(targets.overlay_visible);
  hotkeys.refuse_release = true;
  targets.overlay_visible = false;
  shortcuts.sync_close_key(targets.overlay_visible);
  // A failed release leaves the key registered, matching what the system still holds.
  EXPECT_TRUE(hotkeys.is_registered(key("Escape")));

  EXPECT_EQ(warnings(log), (std::vector<std::string>{"could not hold the close key: already taken by another program",
                                                     "could not release the close key: the display went away"}));
}

// A refusal in sync_close_key is merely logged, but during a run with the overlay visible it must
// reach the returned list. The key stays configured despite the refusal.
TEST_F(ShortcutsTest, RefusedCloseKeyWhileVisibleIsAFailureOfTheRun) {
  hotkeys.refused = {key("Escape")};
  targets.overlay_visible = true;
  EXPECT_EQ(shortcuts.apply_keybinds(), std::vector<std::string>{"Escape"});
  EXPECT_EQ(shortcuts.close_key(), key("Escape"));
}

// The keybind commands decide a conflict from the failure list: a combination another program holds is
// rolled back, and the keys in force are those of the previous record.
TEST_F(ShortcutsTest, KeybindCommandRollsBackAComboTheSystemRefuses) {
  testing::TempHome home;
  const auto paths = home.app_paths();
  config::KeybindContext context{app.keybinds, paths, shortcuts};
  ASSERT_TRUE(shortcuts.apply_keybinds().empty());
  hotkeys.refused = {key("F9")};

  auto refused = config::save_capture_keybind(context, std::string("capture-default"), "F9");
  // A conflict is a successful answer with its flag set, not an error, so ok() holds in both
  // cases.
  ASSERT_TRUE(refused.ok());
  EXPECT_TRUE(refused->conflict);
  EXPECT_EQ(app.keybinds.read(), config::default_keybinds());
  EXPECT_EQ(hotkeys.keys(), (std::vector{key("Ctrl+Shift+X"), key("Ctrl+Shift+C"), key("Ctrl+Shift+R")}));

  // The same id is saved again, so F10 takes the place of Ctrl+Shift+X rather than being added
  // beside it.
  auto accepted = config::save_capture_keybind(context, std::string("capture-default"), "F10");
  ASSERT_TRUE(accepted.ok());
  EXPECT_FALSE(accepted->conflict);
  EXPECT_TRUE(hotkeys.is_registered(key("F10")));
  EXPECT_FALSE(hotkeys.is_registered(key("Ctrl+Shift+X")));
}

}  // namespace
}  // namespace tolvo::shortcuts
