/*
 * Pins the text form of log records, the level filter and what a panic leaves behind. The
 * formatting tests call the pure functions with a fixed time, while the filter and panic tests go
 * through the process-wide log and read back what arrived after a LogWatch was made. The last test
 * lets a child process die and then reads the log file it wrote.
 */
#include <gtest/gtest.h>

#include "src/diagnostics/log_line.hpp"
#include "src/lib/panic.hpp"
#include "test_support.hpp"

namespace tolvo::diagnostics {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(LogLine, JoinsTimeLevelTargetAndMessageWithTabs) {
  LogRecord record{Level::Info, "tolvo_ondel_lib", "Tolvo Dunmo starting", {display_field("version", "1.0.11")}};
  auto line = format_log_line(record, system_clock::time_point(milliseconds(1700000000123)));
  EXPECT_EQ(line, "1700000000123\tINFO\ttolvo_ondel_lib\tTolvo Dunmo starting version=1.0.11");
}

// Each control character in the message becomes its own space, so "\r\n" gives two. A text field
// is escaped instead: its line break is written as a backslash and an n, inside quotes.
TEST(LogLine, TabsAndLineBreaksInTheMessageBecomeSpaces) {
  LogRecord record{Level::Warn, "t", "a\tb\r\nc", {text_field("why", "x\ny")}};
  auto line = format_log_line(record, system_clock::time_point(milliseconds(5)));
  EXPECT_EQ(line, "5\tWARN\tt\ta b  c why=\"x\\ny\"");
}

TEST(LogLine, ClockBeforeTheEpochGivesZero) {
  LogRecord record{Level::Error, "t", "m", {}};
  // The time is one day before the epoch, and the negative count is raised to 0 rather than
  // printed with a minus sign.
  EXPECT_EQ(format_log_line(record, system_clock::time_point(milliseconds(-86400000))), "0\tERROR\tt\tm");
}

TEST(LogLine, FieldsRenderByKind) {
  // Text fields are quoted and escaped, while display fields, numbers and booleans are written
  // bare. The explicit length 4 covers the letter, the control character, the quote and the
  // backslash.
  LogRecord record{Level::Info, "t", "m",
                   {text_field("code", "E_RUNTIME"), display_field("version", "1.0.11"), number_field("n", -3),
                    bool_field("ok", true), text_field("ctl", std::string("a\x01\"\\", 4))}};
  EXPECT_EQ(render_message(record), "m code=\"E_RUNTIME\" version=1.0.11 n=-3 ok=true ctl=\"a\\u{1}\\\"\\\\\"");
}

TEST(LogFilter, DebugAndTraceRecordsAreNeverKept) {
  // Must be made before the records under test, because records() returns what follows its marker.
  testing::LogWatch watch;
  log(Level::Debug, "tolvo_ondel_lib::pipeline", "capture press dropped");
  log(Level::Trace, "t", "trace");
  info("t", "kept");
  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "kept");
}

TEST(Panic, RecordNamesTheLocationAndTheTextOnOneLine) {
  testing::LogWatch watch;
  log_panic({"src/x.cpp", 12, 5}, std::string_view("it broke"));
  // Without a text the message ends after the column, with no trailing colon.
  log_panic({"src/y.cpp", 1, 2}, std::nullopt);
  auto records = watch.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, "ERROR");
  EXPECT_EQ(records[0].target, "ondel::panic");
  EXPECT_EQ(records[0].message, "panicked at src/x.cpp:12:5: it broke");
  EXPECT_EQ(records[1].message, "panicked at src/y.cpp:1:2");
}

TEST(PanicDeathTest, FatalFailureIsTheLastLineOfTheDebugLogBeforeTheAbort) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must write into this test's folder
  testing::TempHome home;
  auto paths = home.app_paths();
  // The statement runs in a child process, so the logger setup and the abort don't touch this one.
  // The log file is what the two share.
  EXPECT_DEATH(
      {
        install_logger();
        process_log().switch_file(true, [&] { return Result<std::filesystem::path, AppError>(home.log_dir()); });
        info("t", "before");
        fatal("could not start the focus watcher");
      },
      "");
  auto text = testing::read_file(home.log_dir() / "ondel.log");
  // The search starts at size - 2 to step over the final line break. For "a\nb\n" it starts at
  // index 2, finds the break at 1 and leaves "b\n".
  auto last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_NE(last.find("\tERROR\tondel::panic\tpanicked at "), std::string::npos) << last;
  EXPECT_NE(last.find(": could not start the focus watcher\n"), std::string::npos) << last;
}

}  // namespace
}  // namespace tolvo::diagnostics
