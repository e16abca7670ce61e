/*
 * Exercises loading and saving a JSON settings file through every state the disk can plausibly be
 * in. A save writes a temporary file named after the process and a running number, then renames it
 * over the stored file, so the old contents survive a failure. A load removes temporary files of
 * dead processes, reads the stored file, and on bad contents moves it aside as .corrupt, logs one
 * warning and returns the defaults. Temporary file numbers come from one counter shared by the
 * whole process, so tests work out the next number instead of assuming one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "src/config/settings.hpp"
#include "src/config/store/file_store.hpp"
#include "test_support.hpp"

namespace tolvo::config {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no defined order, so names are sorted to allow comparison with a fixed
// list. Subfolders are listed too, but not entered.
std::vector<std::string> folder_listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file is the normal first start, not a failure: the load creates the folder, returns
// the defaults and neither logs nor stores them.
TEST(FileStore, FirstLaunchCreatesTheFolderAndWritesNothing) {
  testing::TempHome home;
  testing::LogWatch watch;
  auto settings = load_json_or_default(home.app_paths(), settings_file, default_settings());
  EXPECT_EQ(settings, default_settings());
  EXPECT_TRUE(fs::is_directory(home.data_dir()));
  EXPECT_TRUE(folder_listing(home.data_dir()).empty());
  EXPECT_TRUE(watch.records().empty());
}

// Contents that do not parse: the file goes aside as settings.json.corrupt and defaults are used.
class UnparsableFile : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(UnparsableFile, IsMovedAsideAndDefaultsAreUsed) {
  // The reason is only a fragment to look for inside the warning, since the full parser message
  // may hold more, such as the column.
  const auto& [contents, reason] = GetParam();
  testing::TempHome home;
  testing::write_file(home.data_dir() / "settings.json", contents);
  testing::LogWatch watch;

  auto settings = load_json_or_default(home.app_paths(), settings_file, default_settings());

  EXPECT_EQ(settings, default_settings());
  // The moved file must hold the exact original bytes, so that the user's settings can still be
  // recovered by hand.
  EXPECT_EQ(testing::read_file(home.data_dir() / "settings.json.corrupt"), contents);
  EXPECT_FALSE(fs::exists(home.data_dir() / "settings.json"));
  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "WARN");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib::config::store");
  EXPECT_EQ(records[0].message.rfind("settings.json is unreadable (", 0), 0u) << records[0].message;
  EXPECT_NE(records[0].message.find(reason), std::string::npos) << records[0].message;
  EXPECT_NE(records[0].message.find("), starting from defaults"), std::string::npos);

  // The next launch finds no file and says nothing.
  testing::LogWatch second;
  // Because the bad file was moved away, the same load now takes the first start path; a file left
  // in place would repeat the warning at each start.
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), default_settings());
  EXPECT_TRUE(second.records().empty());
}

// The first three are broken JSON, the last two are valid JSON of the wrong shape, and both sorts
// are treated alike. "{} x" must complain of trailing characters even though the empty object also
// lacks required fields, so the whole text is parsed before fields are looked up. "[]" is read as
// the array form of the record, hence a length error and not a type error.
INSTANTIATE_TEST_SUITE_P(
    Contents, UnparsableFile,
    ::testing::Values(std::pair<std::string, std::string>{"{", "at line 1 column"},
                      std::pair<std::string, std::string>{"{\"capture\": {\"width\": 1, \"height\": 1}", "at line"},
                      std::pair<std::string, std::string>{"{} x", "trailing characters"},
                      std::pair<std::string, std::string>{"[]", "invalid length 0"},
                      std::pair<std::string, std::string>{"null", "expected struct Settings"}));

// Only whitespace may follow the closing brace; an editor that adds final line breaks must not
// cost the user their settings.
TEST(FileStore, TrailingWhitespaceIsFine) {
  testing::TempHome home;
  auto text = serialize_settings_pretty(default_settings()) + "  \n\n";
  testing::write_file(home.data_dir() / "settings.json", text);
  testing::LogWatch watch;
  load_json_or_default(home.app_paths(), settings_file, default_settings());
  EXPECT_TRUE(watch.records().empty());
  EXPECT_TRUE(fs::exists(home.data_dir() / "settings.json"));
}

// One corrupt copy is kept at a time, so moving the file aside has to succeed when the target name
// already exists.
TEST(FileStore, NewerCorruptCopyReplacesTheOlderOne) {
  testing::TempHome home;
  testing::write_file(home.data_dir() / "settings.json.corrupt", "old copy");
  testing::write_file(home.data_dir() / "settings.json", "{ new");
  load_json_or_default(home.app_paths(), settings_file, default_settings());
  EXPECT_EQ(testing::read_file(home.data_dir() / "settings.json.corrupt"), "{ new");
}

// A file that cannot be read is logged and kept aside too, so that a later save cannot replace it.
TEST(FileStore, UnreadableFileIsLoggedAndKeptAside) {
  testing::TempHome home;
  // The bytes ff and fe cannot occur in UTF-8, while the JSON around them is well formed. The
  // failure therefore comes from the reading step, whose message starts "could not read" where a
  // parse failure says "is unreadable".
  std::string not_utf8 = "{\"capture\": \"\xff\xfe\"}";
  testing::write_file(home.data_dir() / "settings.json", not_utf8);
  testing::LogWatch watch;

  auto settings = load_json_or_default(home.app_paths(), settings_file, default_settings());

  EXPECT_EQ(settings, default_settings());
  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "could not read settings.json: stream did not contain valid UTF-8");
  EXPECT_EQ(testing::read_file(home.data_dir() / "settings.json.corrupt"), not_utf8);
}

// A folder passes an existence check but cannot be read as a file, so this must end in a warning
// and defaults, not be mistaken for a first start.
TEST(FileStore, FolderInPlaceOfTheFileIsUnreadable) {
  testing::TempHome home;
  fs::create_directories(home.data_dir() / "settings.json");
  testing::LogWatch watch;
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), default_settings());
  ASSERT_EQ(watch.records().size(), 1u);
  EXPECT_EQ(watch.records()[0].message.rfind("could not read settings.json: Is a directory", 0), 0u);
}

TEST(FileStore, SavedFileIsPrettyAndReadsBack) {
  testing::TempHome home;
  Settings settings = default_settings();
  settings.behaviour.ding_volume = 42;
  ASSERT_TRUE(write_json_file(home.app_paths(), settings_file, settings).ok());
  auto text = testing::read_file(home.data_dir() / "settings.json");
  EXPECT_EQ(text.substr(0, 2), "{\n");
  // The last character is the brace itself: a save adds no final line break.
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), settings);
  // An exact listing also proves that the temporary file was renamed and not copied.
  EXPECT_EQ(folder_listing(home.data_dir()), std::vector<std::string>{"settings.json"});
}

// Asking for a number uses it up. Other tests draw from the same counter, so only the difference
// between two draws can be checked.
TEST(FileStore, SavesNumberTheirTemporaryFilesInOneSequence) {
  auto first = next_temp_file_number();
  auto second = next_temp_file_number();
  EXPECT_EQ(second, first + 1);
}

// Another running copy of the program numbers its temporary files from 0 as well.
TEST(FileStore, TemporaryFilesOfAnotherProcessWithTheSameNumbersAreLeftAlone) {
  testing::TempHome home;
  // This call takes one number itself, so the save below gets the one after it.
  const auto next = next_temp_file_number() + 1;
  std::vector<std::string> theirs;
  // Covers three numbers in a row, so that a save that moved on to a later number after a clash
  // would also meet a taken name.
  for (auto n = next; n < next + 3; ++n) {
    theirs.push_back("settings.json." + std::to_string(n) + ".tmp");
    theirs.push_back("settings.json.1." + std::to_string(n) + ".tmp");  // process 1 is never this one
  }
  // Folders are used because a save that tried one of these names would fail on it, where a plain
  // file could be overwritten unnoticed.
  for (const auto& name : theirs) fs::create_directories(home.data_dir() / name);

  ASSERT_TRUE(write_json_file(home.app_paths(), settings_file, default_settings()).ok());
  for (const auto& name : theirs) EXPECT_TRUE(fs::is_directory(home.data_dir() / name)) << name;
  EXPECT_EQ(temp_file_name("settings.json", 7), "settings.json." + std::to_string(::getpid()) + ".7.tmp");
}

TEST(FileStore, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  testing::TempHome home;
  auto paths = home.app_paths();
  ASSERT_TRUE(write_json_file(paths, settings_file, default_settings()).ok());
  auto before = testing::read_file(home.data_dir() / "settings.json");

  // A folder where the next temporary file must go makes the write fail.
  auto n = next_temp_file_number() + 1;
  auto blocker = home.data_dir() / temp_file_name("settings.json", n);
  fs::create_directories(blocker);
  Settings changed = default_settings();
  changed.behaviour.copy_on_detect = true;

  auto saved = write_json_file(paths, settings_file, changed);

  ASSERT_FALSE(saved.ok());
  // The text carries the system's own reason and number, here 21 for opening a folder to write.
  EXPECT_EQ(fmt_app_error(saved.error()), "Is a directory (os error 21)");
  EXPECT_EQ(testing::read_file(home.data_dir() / "settings.json"), before);
  // Only the old file and the blocker remain, so the failed save left nothing of its own behind.
  EXPECT_EQ(folder_listing(home.data_dir()),
            (std::vector<std::string>{"settings.json", blocker.filename().string()}));
}

// The same obstacle is an error for a save, where data would be lost, but not for a load, which
// has nothing to read and quietly gives the defaults.
TEST(FileStore, DataFolderThatCannotBeCreatedFailsTheSaveAndDefaultsTheLoad) {
  testing::TempHome home;
  testing::write_file(home.root() / ".local/share", "a file where a folder must be");
  auto paths = home.app_paths();
  auto saved = write_json_file(paths, settings_file, default_settings());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(fmt_app_error(saved.error()), "Not a directory (os error 20)");
  // Created after the failed save, so it sees the load alone.
  testing::LogWatch watch;
  EXPECT_EQ(load_json_or_default(paths, settings_file, default_settings()), default_settings());
  EXPECT_TRUE(watch.records().empty());
}

// A crash after the temporary file was written but before the rename leaves the old file whole.
TEST(FileStore, LeftoverTemporaryFileDoesNotDisturbTheStoredOne) {
  testing::TempHome home;
  Settings stored = default_settings();
  stored.behaviour.hide_server = true;
  ASSERT_TRUE(write_json_file(home.app_paths(), settings_file, stored).ok());
  // The name has no process id and the contents break off in the middle of a key; the load must
  // neither read it nor let it affect the result.
  testing::write_file(home.data_dir() / "settings.json.3.tmp", "{\"capture\": {\"wid");
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), stored);
}

TEST(FileStore, TellsTheProcessOfItsOwnTemporaryFilesOnly) {
  // The name must be the stored file's name, a process id, a number and "tmp", joined by dots,
  // with nothing before or after. In settings.json.4242.0.tmp the part between is 4242.0, so the
  // owner is 4242. The id must be positive, without sign or leading zero, and fit 64 bits: twenty
  // nines do not. Refusing in doubt matters because a recognised owner can lead to the file being
  // deleted.
  const std::pair<const char*, std::optional<std::int64_t>> names[] = {
      {"settings.json.4242.0.tmp", 4242},
      {"settings.json.7.19.tmp", 7},
      {"settings.json.0.tmp", std::nullopt},          // no process in the name
      {"settings.json.tmp", std::nullopt},
      {"settings.json.0.3.tmp", std::nullopt},        // no process has id 0
      {"settings.json.042.3.tmp", std::nullopt},      // not as this program writes numbers
      {"settings.json.-5.3.tmp", std::nullopt},
      {"settings.json.+5.3.tmp", std::nullopt},
      {"settings.json.5a.3.tmp", std::nullopt},
      {"settings.json.5..tmp", std::nullopt},
      {"settings.json.5.3.4.tmp", std::nullopt},
      {"settings.json.5.3.tmp.bak", std::nullopt},
      {"settings.json.99999999999999999999.3.tmp", std::nullopt},
      {"keybinds.json.5.3.tmp", std::nullopt},        // another file's
      {"my-settings.json.5.3.tmp", std::nullopt},
      {"settings.json5.3.tmp", std::nullopt},
      {"settings.json", std::nullopt},
      {"settings.json.corrupt", std::nullopt},
  };
  for (const auto& [file, owner] : names) EXPECT_EQ(temp_file_owner(file, "settings.json"), owner) << file;
}

// A kill during a save leaves its temporary file; the next start-up removes those of processes that are
// gone and leaves everything else.
TEST(FileStore, StartUpRemovesTemporaryFilesOfSavesWhoseProcessIsGone) {
  testing::TempHome home;
  const auto dir = home.data_dir();
  fs::create_directories(dir);
  const std::int64_t gone = 5000000;  // above the largest process id the kernel gives
  // Process 1 exists on a running system, so its file may belong to a save still in progress and
  // has to stay.
  const std::int64_t running = 1;
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> removed = {
      "settings.json." + std::to_string(gone) + ".0.tmp",
      "settings.json." + std::to_string(gone) + ".7.tmp",
      "settings.json." + own + ".2.tmp",  // an earlier run that had this process's id
  };
  const std::vector<std::string> kept = {
      "settings.json." + std::to_string(running) + ".3.tmp",
      "keybinds.json." + std::to_string(gone) + ".1.tmp",  // that file's own load sweeps it
      "settings.json.3.tmp",
      "settings.json.corrupt",
      "notes.txt",
  };
  for (const auto& name : removed) testing::write_file(dir / name, "{\"capture\": {");
  for (const auto& name : kept) testing::write_file(dir / name, "kept");
  // The name alone would qualify for removal, so this shows that the sweep also checks the type of
  // the entry.
  fs::create_directories(dir / ("settings.json." + std::to_string(gone) + ".9.tmp"));  // not a file

  Settings stored = default_settings();
  stored.behaviour.hide_server = true;
  // A valid stored file is put beside the leftovers, so the load must both sweep and return the
  // stored settings.
  ASSERT_TRUE(write_json_file(home.app_paths(), settings_file, stored).ok());
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), stored);

  for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  // Reading the contents back shows that these files were neither removed nor rewritten.
  for (const auto& name : kept) EXPECT_EQ(testing::read_file(dir / name), "kept") << name;
  EXPECT_TRUE(fs::is_directory(dir / ("settings.json." + std::to_string(gone) + ".9.tmp")));
}

// The sweep must not depend on settings.json being there: a kill during the very first save leaves
// just the temporary file.
TEST(FileStore, AbandonedTemporaryFilesAreSweptWithoutAStoredFile) {
  testing::TempHome home;
  fs::create_directories(home.data_dir());
  testing::write_file(home.data_dir() / "settings.json.5000000.0.tmp", "{");
  EXPECT_EQ(load_json_or_default(home.app_paths(), settings_file, default_settings()), default_settings());
  EXPECT_TRUE(folder_listing(home.data_dir()).empty());
}

}  // namespace
}  // namespace tolvo::config
