/*
 * Exercises the two destinations of a log line: a ring of parsed records in memory and an optional
 * file on disk. record_line feeds both, but the ring takes just the lines that parse, while the
 * file takes each line as it stands for as long as it is switched on. The tests on set_debug_log
 * and open_log_folder go through process_log(), which is shared by the whole process, so its file
 * state carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "src/diagnostics/diagnostic_log.hpp"
#include "src/diagnostics/log_commands.hpp"
#include "test_support.hpp"

namespace tolvo::diagnostics {
namespace {

// The path is captured by value, so the resolver stays valid after the argument is gone.
FolderResolver folder_at(std::filesystem::path dir) {
  return [dir] { return Result<std::filesystem::path, AppError>(dir); };
}

struct LineCase {
  std::string line;
  bool kept;
};

// Only the first three tabs separate parts; later ones belong to the message. The time is an
// unsigned 64-bit number that may have a leading plus but no minus, and the largest such value is
// still accepted.
TEST(RecordLogLine, KeepsOnlyLinesWithFourPartsAndADecimalTime) {
  const LineCase cases[] = {
      {"12\tINFO\tt\tmessage\twith tab", true},
      {"+12\tINFO\tt\tm", true},
      {"18446744073709551615\tINFO\tt\tm", true},
      {"18446744073709551616\tINFO\tt\tm", false},  // does not fit 64 bits
      {"-1\tINFO\tt\tm", false},
      {"12a\tINFO\tt\tm", false},
      {"\tINFO\tt\tm", false},
      {"12\tINFO\tt", false},
      {"plain text", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_log_line(c.line).has_value(), c.kept) << c.line;
  auto record = parse_log_line("+7\tWARN\tx::y\ta\tb");
  ASSERT_TRUE(record);
  // Traced: "+7" becomes the time 7, listed last in the record, and the fourth part keeps its tab
  // as "a\tb".
  EXPECT_EQ(*record, (DiagnosticRecord{"WARN", "x::y", "a\tb", 7}));
}

// With 1001 lines and room for 1000, the oldest one, m1, is dropped.
TEST(DiagnosticRing, KeepsTheNewestThousandInOrder) {
  DiagnosticLog log;
  for (int i = 1; i <= 1001; ++i) log.record_line(std::to_string(i) + "\tINFO\tt\tm" + std::to_string(i));
  auto records = log.records();
  ASSERT_EQ(records.size(), 1000u);
  EXPECT_EQ(records.front().message, "m2");
  EXPECT_EQ(records.back().message, "m1001");
}

TEST(DiagnosticRing, JsonFormListsAtLevelTargetMessage) {
  EXPECT_EQ(json::write(std::vector<DiagnosticRecord>{{"INFO", "t", "m \"q\"", 5}}),
            R"([{"at":5,"level":"INFO","target":"t","message":"m \"q\""}])");
}

TEST(DebugLogFile, AppendsEveryLineWhileOnAndNothingAfterOff) {
  testing::TempHome home;
  DiagnosticLog log;
  log.record_line("1\tINFO\tt\tbefore");
  // A false result means the switch had no failure to report.
  EXPECT_FALSE(log.switch_file(true, folder_at(home.log_dir())));
  log.record_line("2\tINFO\tt\tduring");
  log.record_line("not a record");  // not kept in the ring, still written
  EXPECT_FALSE(log.switch_file(false, folder_at(home.log_dir())));
  log.record_line("3\tINFO\tt\tafter");
  EXPECT_EQ(testing::read_file(home.log_dir() / "ondel.log"), "2\tINFO\tt\tduring\nnot a record\n");
  // The ring holds before, during and after, since it does not depend on the file switch.
  EXPECT_EQ(log.records().size(), 3u);
}

// The size is examined when the file is switched on: exactly 2,000,000 bytes are kept and appended
// to, one more byte empties the file first. The added 11 are the 10 characters of the line plus
// its line break.
TEST(DebugLogFile, SizeRuleAtTwoMillionBytes) {
  for (auto [size, emptied] : {std::pair<std::size_t, bool>{2'000'000, false}, {2'000'001, true}}) {
    testing::TempHome home;
    testing::write_file(home.log_dir() / "ondel.log", std::string(size, 'x'));
    DiagnosticLog log;
    EXPECT_FALSE(log.switch_file(true, folder_at(home.log_dir())));
    log.record_line("1\tINFO\tt\tm");
    auto expected = emptied ? std::size_t{0} : size;
    EXPECT_EQ(std::filesystem::file_size(home.log_dir() / "ondel.log"), expected + 11) << size;
  }
}

TEST(DebugLogFile, FolderThatCannotBeCreatedSwitchesOffWithAWarning) {
  testing::TempHome home;
  // A regular file in the place of a parent folder makes creating the log folder fail.
  testing::write_file(home.root() / ".local/state", "a file where a folder must be");
  auto paths = home.app_paths();
  testing::LogWatch watch;

  set_debug_log(paths, true);

  EXPECT_FALSE(process_log().file_enabled());
  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "WARN");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib::diagnostics");
  // Comparing from position 0 tests the start of the message only, so whatever follows the
  // system's reason is left open.
  EXPECT_EQ(records[0].message.rfind("debug log could not open: Not a directory", 0), 0u) << records[0].message;
  EXPECT_FALSE(std::filesystem::exists(home.log_dir()));

  // Counts calls, to show that open_log_folder refuses before it reaches the opener when the log
  // is off.
  class RecordingOpener : public opener::Opener {
   public:
    Result<void, std::string> open_path(const std::filesystem::path&) override { ++calls; return Ok{}; }
    Result<void, std::string> open_url(std::string_view) override { return Ok{}; }
    int calls = 0;
  } opener;
  auto opened = open_log_folder(paths, opener);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(fmt_app_error(opened.error()), "debug log is off");
  EXPECT_EQ(opener.calls, 0);
}

TEST(OpenLogFolder, HandsTheFolderToTheOpenerOrReportsItsFailure) {
  testing::TempHome home;
  auto paths = home.app_paths();
  set_debug_log(paths, true);
  ASSERT_TRUE(process_log().file_enabled());

  struct Opener : opener::Opener {
    Result<void, std::string> open_path(const std::filesystem::path& p) override {
      opened = p;
      if (fail) return Err{std::string("no file browser")};
      return Ok{};
    }
    Result<void, std::string> open_url(std::string_view) override { return Ok{}; }
    std::filesystem::path opened;
    bool fail = false;
  } opener;
  EXPECT_TRUE(open_log_folder(paths, opener).ok());
  EXPECT_EQ(opener.opened, home.log_dir());
  opener.fail = true;
  auto failed = open_log_folder(paths, opener);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(fmt_app_error(failed.error()), "no file browser");
  // Without this the shared log would stay switched on for the tests that run afterwards.
  set_debug_log(paths, false);
}

// XDG_STATE_HOME replaces the default .local/state base; the application folder and logs are
// appended to it.
TEST(LogFolder, FollowsXdgStateHome) {
  testing::TempHome home;
  auto paths = home.app_paths({{"XDG_STATE_HOME", (home.root() / "state").string()}});
  auto folder = log_folder(paths);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(*folder, home.root() / "state/app.tolvo.test/logs");
}

}  // namespace
}  // namespace tolvo::diagnostics
