/*
 * Checks how keybinds are turned into JSON and back, for replies and for keybinds.json. Replies
 * are compact and the file is indented, with the same keys in both. load_keybinds reads the file,
 * sets it aside if it does not decode, and repairs the result, so its callers get a usable record
 * in any of the cases here. json::read alone decodes without repairing.
 */
#include <gtest/gtest.h>

#include "src/config/keybind_commands.hpp"
#include "src/config/keybinds.hpp"
#include "src/config/store/file_store.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::config {
namespace {

constexpr const char* default_capture =
    R"({"id":"capture-default","combo":"CommandOrControl+Shift+X","isPrimary":true,"name":"","platform":"any"})";

// Compares the whole text, so a renamed key, a changed order or an added space fails the test.
TEST(KeybindsJson, RepliesAreCompactWithKeysInDeclaredOrder) {
  KeybindChange change{default_keybinds(), false};
  EXPECT_EQ(serialize_keybind_change(change),
            std::string(R"({"keybinds":{"capture":[)") + default_capture +
                R"(],"global":[{"action":"closeOverlay","combo":"Escape"},)"
                R"({"action":"copyUsername","combo":"CommandOrControl+Shift+C"},)"
                R"({"action":"copyRawText","combo":"CommandOrControl+Shift+R"}]},"conflict":false})");
}

TEST(KeybindsJson, TheFileIsPrettyAndReadsBackAsWritten) {
  testing::TempHome home;
  Keybinds keybinds = default_keybinds();
  // The label holds letters outside ASCII and quotation marks, so both encoding and escaping must
  // survive the round trip.
  keybinds.capture.push_back({"kb_1", "Shift+mouse4", false, "Ünïcode \"label\"", KeybindPlatform::windows});
  // A second keybind for copyUsername is legal, and the repair on loading must leave it in place.
  keybinds.global.push_back({GlobalAction::copyUsername, "Alt+U"});
  ASSERT_TRUE(write_json_file(home.app_paths(), keybinds_file, keybinds).ok());

  std::string text = testing::read_file(home.data_dir() / "keybinds.json");
  // The first 16 bytes show an indent of two spaces; the platform key, three levels deep, has six.
  // The file ends at the brace with no line break.
  EXPECT_EQ(text.substr(0, 16), "{\n  \"capture\": [");
  EXPECT_NE(text.find("      \"platform\": \"windows\"\n"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(load_keybinds(home.app_paths()), keybinds);
}

// A missing file is not a fault, and the defaults are not written out just because they were used.
TEST(KeybindsJson, MissingFileGivesTheDefaults) {
  testing::TempHome home;
  EXPECT_EQ(load_keybinds(home.app_paths()), default_keybinds());
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "keybinds.json"));
}

// Capture entries are read strictly and the top level needs both lists: any fault costs the whole file.
TEST(KeybindsJson, UnreadableFilesAreSetAsideAndTheDefaultsUsed) {
  // The faults are, in order: no global list, no capture list, a repeated key, an unknown
  // platform, no isPrimary, a number as id, an object in place of a list, a trailing comma, and
  // text after the end.
  const char* cases[] = {
      R"({"capture": []})",
      R"({"global": []})",
      R"({"capture": [], "capture": [], "global": []})",
      R"({"capture": [{"id": "a", "combo": "F1", "isPrimary": true, "platform": "linux"}], "global": []})",
      R"({"capture": [{"id": "a", "combo": "F1"}], "global": []})",
      R"({"capture": [{"id": 5, "combo": "F1", "isPrimary": true}], "global": []})",
      R"({"capture": [], "global": {"action": "closeOverlay", "combo": "Escape"}})",
      R"({"capture": [], "global": [{"action": "closeOverlay", "combo": "Escape"},]})",
      R"({"capture": [], "global": []} x)",
  };
  for (const char* text : cases) {
    // A new home for each case keeps the set-aside file of one case from passing for that of the
    // next.
    testing::TempHome home;
    testing::write_file(home.data_dir() / "keybinds.json", text);
    EXPECT_EQ(load_keybinds(home.app_paths()), default_keybinds()) << text;
    EXPECT_EQ(testing::read_file(home.data_dir() / "keybinds.json.corrupt"), text);
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "keybinds.json")) << text;
  }
}

// Global entries are read one by one: those that do not decode are dropped, and the repair gives back a
// default to an action that is left without one.
TEST(KeybindsJson, GlobalEntriesThatDoNotDecodeAreDroppedAndRepaired) {
  testing::TempHome home;
  testing::write_file(home.data_dir() / "keybinds.json", R"({
    "capture": [{"id": "a", "combo": "F1", "isPrimary": true, "extra": 1}],
    "global": [
      {"action": "paste", "combo": "Ctrl+V"},
      {"action": "closeOverlay", "combo": "F2", "extra": true},
      ["copyUsername", "Alt+U"],
      {"action": "copyRawText"},
      {"action": "copyRawText", "combo": 7},
      42,
      null
    ],
    "version": 3
  })");

  // Kept are closeOverlay with its extra key and copyUsername, given as an array of values. Both
  // copyRawText entries lack a usable combination, so that action gets its default at the end.
  Keybinds loaded = load_keybinds(home.app_paths());

  EXPECT_EQ(loaded.capture, (std::vector<CaptureKeybind>{{"a", "F1", true, "", KeybindPlatform::any}}));
  EXPECT_EQ(loaded.global, (std::vector<GlobalKeybind>{{GlobalAction::closeOverlay, "F2"},
                                                       {GlobalAction::copyUsername, "Alt+U"},
                                                       {GlobalAction::copyRawText, "CommandOrControl+Shift+R"}}));
  // Dropped global entries do not count as damage to the file, so it stays where it is.
  EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "keybinds.json.corrupt"));
}

TEST(KeybindsJson, RecordsMayBeArraysOfTheirValues) {
  // Values are matched by position: capture then global, and within an entry id, combo, isPrimary,
  // name, platform. The second entry stops after three, so its name is empty and its platform
  // "any".
  auto parsed = json::read<Keybinds>(R"([[["a", "F1", false, "x", "macos"], ["b", "F2", true]], []])");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->capture, (std::vector<CaptureKeybind>{{"a", "F1", false, "x", KeybindPlatform::macos},
                                                          {"b", "F2", true, "", KeybindPlatform::any}}));
  // Nothing is repaired at this level; load_keybinds would have filled the empty list with
  // defaults.
  EXPECT_TRUE(parsed->global.empty());
}

TEST(KeybindsJson, LoadingRepairsInMemoryOnly) {
  testing::TempHome home;
  const std::string text = R"({"capture": [
      {"id": "a", "combo": "F1", "isPrimary": false},
      {"id": "a", "combo": "F2", "isPrimary": true},
      {"id": "b", "combo": "F3", "isPrimary": true}],
    "global": []})";
  testing::write_file(home.data_dir() / "keybinds.json", text);

  // The second "a" becomes kb_1. It is also the first entry marked primary, so it keeps the flag
  // and "b" loses it.
  Keybinds loaded = load_keybinds(home.app_paths());

  ASSERT_EQ(loaded.capture.size(), 3u);
  EXPECT_EQ(loaded.capture[0].id, "a");
  EXPECT_EQ(loaded.capture[1].id, "kb_1");
  EXPECT_EQ(loaded.capture[2].id, "b");
  EXPECT_FALSE(loaded.capture[0].is_primary);
  EXPECT_TRUE(loaded.capture[1].is_primary);
  EXPECT_FALSE(loaded.capture[2].is_primary);
  EXPECT_EQ(loaded.global, default_keybinds().global);
  // The file keeps its duplicate id and second primary; loading does not write the repaired record
  // back.
  EXPECT_EQ(testing::read_file(home.data_dir() / "keybinds.json"), text);
}

}  // namespace
}  // namespace tolvo::config
