/*
 * Runs setup_states on a temporary home and checks what start-up leaves behind: the registered
 * states, the files on disk and the log records. Each test lays out its files before the call,
 * since settings and keybinds are read during it. The order of steps inside setup is judged from
 * the outside, by the order of log records or by which lines reached the log file.
 */
#include <gtest/gtest.h>

#include "src/diagnostics/log_commands.hpp"
#include "src/state/managed_names.hpp"
#include "tests/lib/command_fixture.hpp"

namespace tolvo::testing {
namespace {

// The token reader succeeds with an empty optional, meaning no token is stored, which differs from
// a failed read.
StateSources quiet_sources() {
  return {std::make_unique<NoSystem>(),
          [] { return Result<std::optional<keychain::SecretString>, AppError>(std::optional<keychain::SecretString>{}); },
          {}};
}

TEST(SetupStates, AFirstStartRegistersTheStatesInOrderAndWritesNoFile) {
  TempHome home;
  const auto paths = home.app_paths();
  state::StateRegistry states;
  LogWatch log;
  auto started = setup_states(states, paths, quiet_sources());

  // Comparing whole vectors makes the order of registration part of the check, as well as the
  // names.
  EXPECT_EQ(states.registered(),
            (std::vector<std::string_view>{"tolvo_ondel_lib::state::AppState", "tolvo_ondel_lib::system::Probe",
                                           "tolvo_ondel_lib::presence::Presence",
                                           "tolvo_ondel_lib::history::History", "tolvo_ondel_lib::players::Players"}));
  const auto records = log.records();
  // Fatal, because the next lines index the first record.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].message, "Tolvo Dunmo starting version=1.0.11");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib");
  // Defaults stay in memory: a first start must not create files for values nobody has changed.
  for (auto file : {"settings.json", "keybinds.json", "history.json"}) {
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / file)) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(home.log_dir() / "ondel.log"));
  EXPECT_EQ(states.get<state::AppState>().settings.read(), config::default_settings());
  EXPECT_EQ(states.get<state::AppState>().keybinds.read(), config::default_keybinds());
  EXPECT_TRUE(states.get<history::History>().snapshot().empty());
}

// There is no settings file, so the defaults apply. The whole folder has to go, not just the log
// file in it.
TEST(SetupStates, WithDebugLogOffAnOldLogFolderIsRemoved) {
  TempHome home;
  write_file(home.log_dir() / "ondel.log", "old\n");
  state::StateRegistry states;
  auto started = setup_states(states, home.app_paths(), quiet_sources());
  EXPECT_FALSE(std::filesystem::exists(home.log_dir()));
}

// The order is shown by what the file lacks: the starting line was logged before the file opened,
// so it is missing, while a line written after setup is there.
TEST(SetupStates, WithDebugLogOnTheFileOpensAfterTheStartingLineAndBeforeTheStates) {
  diagnostics::install_logger();
  TempHome home;
  auto settings = config::default_settings();
  settings.behaviour.debug_log = true;
  write_file(home.data_dir() / "settings.json", config::serialize_settings(settings));
  const auto paths = home.app_paths();
  state::StateRegistry states;
  auto started = setup_states(states, paths, quiet_sources());
  diagnostics::info("tests", "after setup");
  // Read into memory before logging is turned off, so the checks below do not depend on the file
  // still being there.
  const std::string file = read_file(home.log_dir() / "ondel.log");
  diagnostics::set_debug_log(paths, false);

  EXPECT_EQ(file.find("Tolvo Dunmo starting"), std::string::npos);
  EXPECT_NE(file.find("after setup"), std::string::npos);
  EXPECT_TRUE(states.get<state::AppState>().settings.read().behaviour.debug_log);
}

TEST(SetupStates, ReadsSettingsBeforeKeybinds) {
  TempHome home;
  // A lone brace is broken JSON, so each file leaves an "unreadable" record when it is read. The
  // keybinds file is written first, so the expected order cannot come from the order of writing.
  write_file(home.data_dir() / "keybinds.json", "{");
  write_file(home.data_dir() / "settings.json", "{");
  state::StateRegistry states;
  LogWatch log;
  auto started = setup_states(states, home.app_paths(), quiet_sources());

  std::vector<std::string> set_aside;
  for (const auto& record : log.records()) {
    // Both file names are 13 characters long, so the cut leaves just the name.
    if (record.message.find(" is unreadable (") != std::string::npos) set_aside.push_back(record.message.substr(0, 13));
  }
  EXPECT_EQ(set_aside, (std::vector<std::string>{"settings.json", "keybinds.json"}));
}

}  // namespace
}  // namespace tolvo::testing
