/*
 * Follows update_settings through success, a capture switch and a failed save. Each test has a
 * cell with the current record, a requested record and a RecordingEffects, whose counters show
 * which side effects ran. Together they pin the order: the debug log is switched before the save,
 * while shortcuts and overlay are left alone if the save fails.
 */
#include <gtest/gtest.h>

#include "src/config/settings_update.hpp"
#include "src/config/store/file_store.hpp"
#include "test_support.hpp"

namespace tolvo::config {
namespace {

// Effects that save to a real folder and record the rest.
class RecordingEffects : public SettingsEffects {
 public:
  explicit RecordingEffects(paths::AppPaths paths) : paths_(std::move(paths)) {}
  void set_debug_log(bool on) override { debug_log_calls.push_back(on); }
  // The one effect that does real work, so a broken folder produces a real error and the file can
  // be compared with the cell.
  Result<void, AppError> save(const Settings& s) override { return write_json_file(paths_, settings_file, s); }
  void apply_keybinds() override { ++apply_keybinds_calls; }
  void close_overlay() override { ++close_overlay_calls; }

  // Holds the values in call order, which lets a test see a switch and its undoing.
  std::vector<bool> debug_log_calls;
  int apply_keybinds_calls = 0;
  int close_overlay_calls = 0;

 private:
  paths::AppPaths paths_;
};

TEST(UpdateSettings, StoresTheNormalisedRecordInMemoryAndFile) {
  testing::TempHome home;
  RwCell<Settings> cell(default_settings());
  RecordingEffects effects(home.app_paths());
  Settings requested = default_settings();
  requested.capture = {800, 600, 2};
  requested.behaviour.dismiss_after_ms = 1;

  auto reply = update_settings(cell, requested, effects);

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->capture, (CaptureSettings{300, 100, std::nullopt}));
  EXPECT_EQ(reply->behaviour.dismiss_after_ms, 1500u);
  // Reply, cell and file must all hold the normalised record, not the one that was requested.
  EXPECT_EQ(cell.read(), *reply);
  EXPECT_EQ(testing::read_file(home.data_dir() / "settings.json"), serialize_settings_pretty(*reply));
  // Neither the debug log nor the capture switch differs from the previous record, so their
  // effects must not run.
  EXPECT_TRUE(effects.debug_log_calls.empty());
  EXPECT_EQ(effects.apply_keybinds_calls, 0);
}

TEST(UpdateSettings, SwitchingCaptureReappliesShortcutsAndClosesTheOverlayOnlyWhenOff) {
  testing::TempHome home;
  RwCell<Settings> cell(default_settings());
  RecordingEffects effects(home.app_paths());
  Settings off = default_settings();
  off.behaviour.capture_enabled = false;

  ASSERT_TRUE(update_settings(cell, off, effects).ok());
  EXPECT_EQ(effects.apply_keybinds_calls, 1);
  EXPECT_EQ(effects.close_overlay_calls, 1);

  // The counters add up over the three updates. Turning capture back on applies the shortcuts a
  // second time but leaves the overlay count at 1.
  ASSERT_TRUE(update_settings(cell, default_settings(), effects).ok());
  EXPECT_EQ(effects.apply_keybinds_calls, 2);
  EXPECT_EQ(effects.close_overlay_calls, 1);

  Settings other = default_settings();
  // A change that doesn't touch capture must not reapply the shortcuts.
  other.behaviour.hide_server = true;
  ASSERT_TRUE(update_settings(cell, other, effects).ok());
  EXPECT_EQ(effects.apply_keybinds_calls, 2);
}

// A failed save leaves memory, the debug-log switch and the file as they were, so they keep agreeing.
TEST(UpdateSettings, FailedSaveRestoresThePreviousRecordAndDebugLogSwitch) {
  testing::TempHome home;
  // A plain file where a parent folder is needed makes creating the data folder fail, without
  // relying on permissions.
  testing::write_file(home.root() / ".local/share", "a file where a folder must be");
  RwCell<Settings> cell(default_settings());
  RecordingEffects effects(home.app_paths());
  Settings requested = default_settings();
  requested.behaviour.debug_log = true;
  requested.behaviour.capture_enabled = false;

  auto reply = update_settings(cell, requested, effects);

  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(to_ipc_error(reply.error()), "Something went wrong. Try again. (E_RUNTIME)");
  EXPECT_EQ(cell.read(), default_settings());
  // True comes from the request before the save fails, and false puts the previous setting back.
  EXPECT_EQ(effects.debug_log_calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(effects.apply_keybinds_calls, 0);
  EXPECT_EQ(effects.close_overlay_calls, 0);
}

}  // namespace
}  // namespace tolvo::config
