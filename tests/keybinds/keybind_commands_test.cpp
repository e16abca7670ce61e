/*
 * Runs the keybind commands against three places that must agree: the record in memory,
 * keybinds.json in a temporary home, and the registrations, which a fake registrar only notes
 * down. A command that sets a combination checks its arguments, looks for a clash, saves the file,
 * replaces the record in memory and then registers. If the registrar reports that very
 * combination, the previous record is put back in all three. A clash or a roll-back is a
 * successful reply with the conflict flag set; an error reply means a refused argument or a failed
 * save.
 */
#include <gtest/gtest.h>

#include "src/config/keybind_commands.hpp"
#include "src/config/keybind_rules.hpp"
#include "tests/core/test_support.hpp"
#include "tests/keybinds/fake_registrar.hpp"

namespace tolvo::config {
namespace {
namespace fs = std::filesystem;

// The fields are built from top to bottom and depend on that order: paths comes from home,
// registrar keeps a reference to cell, and context is made from cell, paths and registrar.
class KeybindCommands : public ::testing::Test {
 protected:
  // Changes memory only. No file is written and nothing is registered, so on_disk() stays empty
  // until a command saves.
  void set_keybinds(Keybinds keybinds) { cell.replace(std::move(keybinds)); }

  // Returns nullopt when nothing was saved, which keeps that apart from a saved default record. It
  // decodes the file directly instead of calling load_keybinds, whose repair could hide what was
  // really written.
  std::optional<Keybinds> file_in(const fs::path& folder) const {
    if (!fs::exists(folder / "keybinds.json")) return std::nullopt;
    return json::read<Keybinds>(testing::read_file(folder / "keybinds.json")).value();
  }
  std::optional<Keybinds> on_disk() const { return file_in(home.data_dir()); }

  // From here on no save can create or reach the data folder; what was saved so far moves to `moved`.
  void break_data_folder() {
    // A rename fails when its source is missing, so the move is made only if the folder exists.
    // The plain file then written at the same path stops the folder from being created again.
    if (fs::exists(home.data_dir())) fs::rename(home.data_dir(), moved());
    testing::write_file(home.data_dir(), "a file where the folder must be");
  }
  fs::path moved() const { return home.root() / "moved"; }

  testing::TempHome home;
  paths::AppPaths paths = home.app_paths();
  // The default record has one primary capture keybind, then the global ones in the order
  // closeOverlay, copyUsername, copyRawText. Tests that use capture[0] or global[1] rely on this.
  RwCell<Keybinds> cell{default_keybinds()};
  FakeRegistrar registrar{cell};
  KeybindContext context{cell, paths, registrar};
};

// The name stays empty, as in a keybind that a save has just added, so results can be compared as
// whole records.
CaptureKeybind capture(std::string id, std::string combo, bool primary = false,
                       KeybindPlatform platform = KeybindPlatform::any) {
  return {std::move(id), std::move(combo), primary, "", platform};
}

// The clash is found before the save, so there is neither a file nor a registration to undo.
TEST_F(KeybindCommands, DefaultCaptureComboInLowerCaseIsAConflictAndNothingIsSaved) {
  auto reply = save_capture_keybind(context, std::nullopt, "commandorcontrol+shift+x");

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(*reply, (KeybindChange{default_keybinds(), true}));
  EXPECT_EQ(cell.read(), default_keybinds());
  EXPECT_FALSE(on_disk());
  EXPECT_TRUE(registrar.applied.empty());
}

// A keybind does not clash with itself. The unchanged record still takes the full path, so the
// file appears and one registration is made.
TEST_F(KeybindCommands, SavingAKeybindsOwnComboAgainRewritesTheFile) {
  auto reply = save_capture_keybind(context, std::string("capture-default"), "CommandOrControl+Shift+X");

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(*reply, (KeybindChange{default_keybinds(), false}));
  EXPECT_EQ(on_disk(), default_keybinds());
  EXPECT_EQ(registrar.applied.size(), 1u);
}

// The id given here matches no keybind, so it is dropped and the new entry becomes kb_1. The fake
// reads memory at the moment it is called, so applied[0] shows that memory is replaced before
// registration.
TEST_F(KeybindCommands, NewKeybindsGetFreshIdsAndRegisterWithTheNewRecordInMemory) {
  auto reply = save_capture_keybind(context, std::string("chosen-by-page"), "F4");

  ASSERT_TRUE(reply.ok());
  EXPECT_FALSE(reply->conflict);
  Keybinds expected = default_keybinds();
  expected.capture.push_back(capture("kb_1", "F4"));
  EXPECT_EQ(reply->keybinds, expected);
  EXPECT_EQ(cell.read(), expected);
  EXPECT_EQ(on_disk(), expected);
  ASSERT_EQ(registrar.applied.size(), 1u);
  EXPECT_EQ(registrar.applied[0], expected);
}

TEST_F(KeybindCommands, TheFirstKeybindAddedToAnEmptyListBecomesPrimary) {
  ASSERT_TRUE(delete_capture_keybind(context, "capture-default").ok());
  ASSERT_TRUE(cell.read().capture.empty());

  ASSERT_TRUE(save_capture_keybind(context, std::nullopt, "F4").ok());
  auto reply = save_capture_keybind(context, std::nullopt, "F5");

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->keybinds.capture, (std::vector<CaptureKeybind>{capture("kb_1", "F4", true), capture("kb_2", "F5")}));
}

TEST_F(KeybindCommands, WindowsAndMacosKeybindsMayShareACombinationButNotWithAny) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture.push_back(capture("kb_1", "F8", false, KeybindPlatform::windows));
  keybinds.capture.push_back(capture("kb_2", "F9", false, KeybindPlatform::macos));
  set_keybinds(keybinds);

  // Without an id the new keybind counts as "any", which overlaps the Windows keybind on F8.
  EXPECT_TRUE(save_capture_keybind(context, std::nullopt, "f8")->conflict);

  auto shared = save_capture_keybind(context, std::string("kb_2"), "F8");
  ASSERT_TRUE(shared.ok());
  EXPECT_FALSE(shared->conflict);
  Keybinds after_share = cell.read();
  EXPECT_EQ(after_share.capture[2].combo, "F8");

  // Relabelling the macOS keybind as "any" makes it overlap the Windows one.
  auto relabel = label_capture_keybind(context, "kb_2", "mine", KeybindPlatform::any);
  ASSERT_TRUE(relabel.ok());
  // The refusal covers the whole label change: the name "mine" is not stored either.
  EXPECT_EQ(*relabel, (KeybindChange{after_share, true}));
  EXPECT_EQ(cell.read(), after_share);
  EXPECT_EQ(on_disk(), after_share);
  // Only the shared F8 save reached the registrar; the two refused commands stopped before it.
  EXPECT_EQ(registrar.applied.size(), 1u);
}

// This combination passes the argument rule and clashes with nothing, so only the registrar can
// turn it down, after the file and memory have changed.
TEST_F(KeybindCommands, AMouseShortcutFailsRegistrationAndIsRolledBack) {
  auto reply = save_capture_keybind(context, std::nullopt, "Shift+mouse4");

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(*reply, (KeybindChange{default_keybinds(), true}));
  EXPECT_EQ(cell.read(), default_keybinds());
  // The roll-back writes the old record out, so the file now exists although there was none before
  // the command.
  EXPECT_EQ(on_disk(), default_keybinds());
  // The first registration had the new keybind, the second restores the old record.
  ASSERT_EQ(registrar.applied.size(), 2u);
  EXPECT_EQ(registrar.applied[0].capture.size(), 2u);
  EXPECT_EQ(registrar.applied[1], default_keybinds());
}

// The registrar's report decides, not the form of the combination. The fake skips Windows capture
// keybinds, and with capture off it returns an empty list, so neither save is rolled back.
TEST_F(KeybindCommands, AMouseShortcutIsKeptWhereItIsNeverRegistered) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture.push_back(capture("kb_1", "F8", false, KeybindPlatform::windows));
  set_keybinds(keybinds);
  auto on_windows_keybind = save_capture_keybind(context, std::string("kb_1"), "Shift+mouse4");
  ASSERT_TRUE(on_windows_keybind.ok());
  EXPECT_FALSE(on_windows_keybind->conflict);
  EXPECT_EQ(cell.read().capture[1].combo, "Shift+mouse4");

  registrar.capture_enabled = false;
  auto with_capture_off = save_capture_keybind(context, std::nullopt, "Ctrl+mouse5");
  ASSERT_TRUE(with_capture_off.ok());
  EXPECT_FALSE(with_capture_off->conflict);
  EXPECT_EQ(on_disk()->capture.back(), capture("kb_2", "Ctrl+mouse5"));
}

TEST_F(KeybindCommands, OnlyTheCommandsOwnCombinationFailingIsAConflict) {
  // The default closeOverlay combination is Escape, so each registration in this test reports it.
  // Saving F4 yields only "Escape", which is no conflict; saving F6 yields "Escape" and "F6", and
  // the second is the command's own.
  registrar.held_elsewhere = {"Escape", "F6"};

  auto other_failed = save_capture_keybind(context, std::nullopt, "F4");
  ASSERT_TRUE(other_failed.ok());
  EXPECT_FALSE(other_failed->conflict);

  Keybinds before = cell.read();
  auto own_failed = save_global_keybind(context, GlobalAction::copyUsername, "F6");
  ASSERT_TRUE(own_failed.ok());
  EXPECT_EQ(*own_failed, (KeybindChange{before, true}));
  EXPECT_EQ(cell.read(), before);
  EXPECT_EQ(on_disk(), before);
}

TEST_F(KeybindCommands, SavingAnActionsOwnComboIsNoClashButAnotherKeybindsIs) {
  auto own = save_global_keybind(context, GlobalAction::copyUsername, "CommandOrControl+Shift+C");
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(*own, (KeybindChange{default_keybinds(), false}));
  EXPECT_EQ(on_disk(), default_keybinds());

  // These belong to the default capture keybind, closeOverlay (in other case) and copyRawText.
  for (const char* taken : {"CommandOrControl+Shift+X", "escape", "CommandOrControl+Shift+R"}) {
    auto reply = save_global_keybind(context, GlobalAction::copyUsername, taken);
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply->conflict) << taken;
  }
  // The one registration is from the first save; the three refusals add none.
  EXPECT_EQ(registrar.applied.size(), 1u);

  auto changed = save_global_keybind(context, GlobalAction::copyUsername, "Alt+U");
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed->keybinds.global[1], (GlobalKeybind{GlobalAction::copyUsername, "Alt+U"}));
}

TEST_F(KeybindCommands, ArgumentRulesAreCheckedBeforeAnythingChanges) {
  std::string long_combo;  // parses, but is 65 bytes
  // Nine times 6 bytes is 54, and the 11 of the last part make 65, one over the limit.
  for (int i = 0; i < 9; ++i) long_combo += "Shift+";
  long_combo += "Control+F12";
  // The first case has a bad id and a bad combination and expects the id error, so the id is
  // checked first. The calls are wrapped in lambdas to run one by one in the loop below.
  struct Case {
    std::function<Result<KeybindChange, AppError>()> run;
    const char* error;
  } cases[] = {
      {[&] { return save_capture_keybind(context, std::string("a b"), "not a shortcut"); }, "that id is not valid"},
      {[&] { return save_capture_keybind(context, std::string(""), "F4"); }, "that id is not valid"},
      {[&] { return save_capture_keybind(context, std::nullopt, long_combo); }, "that shortcut is not valid"},
      {[&] { return save_capture_keybind(context, std::nullopt, "Ctrl+ X"); }, "that shortcut is not valid"},
      {[&] { return delete_capture_keybind(context, ""); }, "that id is not valid"},
      {[&] { return label_capture_keybind(context, "a.b", "x", KeybindPlatform::any); }, "that id is not valid"},
      {[&] { return label_capture_keybind(context, "capture-default", "a\tb", KeybindPlatform::any); },
       "that name is not valid"},
      {[&] { return label_capture_keybind(context, "capture-default", std::string(1001, 'n'), KeybindPlatform::any); },
       "that name is not valid"},
      {[&] { return promote_capture_keybind(context, std::string(65, 'a')); }, "that id is not valid"},
      {[&] { return save_global_keybind(context, GlobalAction::closeOverlay, "Shift+mouse6"); },
       "that shortcut is not valid"},
  };
  for (const auto& c : cases) {
    auto reply = c.run();
    ASSERT_FALSE(reply.ok()) << c.error;
    EXPECT_EQ(reply.error(), AppError::runtime(c.error));
  }
  EXPECT_EQ(cell.read(), default_keybinds());
  EXPECT_FALSE(on_disk());
  EXPECT_TRUE(registrar.applied.empty());
}

TEST_F(KeybindCommands, DeletingThePrimaryPromotesTheFirstLeftAndTheLastLeavesNone) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture.push_back(capture("kb_1", "F4"));
  keybinds.capture.push_back(capture("kb_2", "F5"));
  set_keybinds(keybinds);

  // Removing the primary leaves kb_1 and kb_2, and the flag passes to kb_1 because it comes first.
  auto reply = delete_capture_keybind(context, "capture-default");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->keybinds.capture, (std::vector<CaptureKeybind>{capture("kb_1", "F4", true), capture("kb_2", "F5")}));

  ASSERT_TRUE(delete_capture_keybind(context, "kb_1").ok());
  auto last = delete_capture_keybind(context, "kb_2");
  ASSERT_TRUE(last.ok());
  EXPECT_TRUE(last->keybinds.capture.empty());
  // An empty list is saved as such; the default capture keybind does not come back.
  EXPECT_TRUE(on_disk()->capture.empty());
}

// An id that matches nothing is no error. The record stays equal, yet the command goes on to write
// the file and register.
TEST_F(KeybindCommands, DeletingAnUnknownIdStillSavesAndRegisters) {
  auto reply = delete_capture_keybind(context, "nobody");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(*reply, (KeybindChange{default_keybinds(), false}));
  EXPECT_EQ(on_disk(), default_keybinds());
  EXPECT_EQ(registrar.applied.size(), 1u);
}

TEST_F(KeybindCommands, PromotingAnUnknownIdLeavesNonePrimaryUntilTheNextStart) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture.push_back(capture("kb_1", "F4"));
  set_keybinds(keybinds);

  auto promoted = promote_capture_keybind(context, "kb_1");
  ASSERT_TRUE(promoted.ok());
  EXPECT_FALSE(promoted->keybinds.capture[0].is_primary);
  EXPECT_TRUE(promoted->keybinds.capture[1].is_primary);

  // Promotion clears the flag on keybinds that do not match, so an unknown id clears both, and
  // that state is saved.
  auto unknown = promote_capture_keybind(context, "nobody");
  ASSERT_TRUE(unknown.ok());
  EXPECT_FALSE(unknown->conflict);
  EXPECT_FALSE(unknown->keybinds.capture[0].is_primary);
  EXPECT_FALSE(unknown->keybinds.capture[1].is_primary);

  // Loading repairs the saved record by flagging the first entry, so capture-default is primary
  // again and not kb_1, which was promoted last.
  Keybinds next_start = load_keybinds(paths);
  EXPECT_TRUE(next_start.capture[0].is_primary);
  EXPECT_FALSE(next_start.capture[1].is_primary);
}

TEST_F(KeybindCommands, LabelsAreTrimmedCutAndStoredWithThePlatform) {
  const std::pair<std::string, std::string> cases[] = {
      {"  Main  ", "Main"},
      {std::string(41, 'x'), std::string(40, 'x')},
      {std::string(1000, 'y'), std::string(40, 'y')},
      {"", ""},
  };
  // The limit of 1000 characters applies to the given name and the cut to 40 to the stored one, so
  // 1000 characters are accepted and 40 kept.
  for (const auto& [given, stored] : cases) {
    auto reply = label_capture_keybind(context, "capture-default", given, KeybindPlatform::macos);
    ASSERT_TRUE(reply.ok()) << given;
    EXPECT_FALSE(reply->conflict);
    EXPECT_EQ(reply->keybinds.capture[0].name, stored);
    EXPECT_EQ(reply->keybinds.capture[0].platform, KeybindPlatform::macos);
    EXPECT_EQ(on_disk()->capture[0].name, stored);
  }
}

// The file is written before memory and registrations are touched, so a failed write needs no
// undoing.
TEST_F(KeybindCommands, AFailedSaveKeepsThePreviousRecordAndRegistrations) {
  break_data_folder();

  auto reply = save_capture_keybind(context, std::nullopt, "F4");

  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), ErrorKind::Runtime);
  EXPECT_NE(reply.error().text().find("os error"), std::string::npos) << reply.error().text();
  EXPECT_EQ(cell.read(), default_keybinds());
  EXPECT_TRUE(registrar.applied.empty());
}

// When the old record cannot be saved back after its registration failed, memory keeps the record that
// the file and the registrations hold, so the three still agree.
TEST_F(KeybindCommands, AFailedRollBackLeavesMemoryFileAndRegistrationsAgreeing) {
  // The hook runs inside the first registration, after the save of the new record and before its
  // failure is returned. The roll-back is therefore the first write to meet the broken folder.
  registrar.after_apply = [this] {
    if (registrar.applied.size() == 1) break_data_folder();
  };

  auto reply = save_capture_keybind(context, std::nullopt, "Shift+mouse4");

  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), ErrorKind::Runtime);
  // A single entry means the old record was not registered after its save failed.
  ASSERT_EQ(registrar.applied.size(), 1u);
  Keybinds registered = registrar.applied[0];
  EXPECT_EQ(registered.capture.back().combo, "Shift+mouse4");
  EXPECT_EQ(cell.read(), registered);
  // The new record had been saved before the folder was moved, so it is looked for there.
  EXPECT_EQ(file_in(moved()), registered);
}

}  // namespace
}  // namespace tolvo::config
