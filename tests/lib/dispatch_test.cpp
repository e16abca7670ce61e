/*
 * Calls commands by name through the fixture's call(), with an optional JSON payload, and checks
 * the outcome: whether the name was handled, how many times it completed, and the resolved or
 * rejected text. The first tests cover the table itself, exact name matching and the two kinds of
 * rejection, one for arguments that cannot be decoded and one for checks that fail afterwards. The
 * rest run single commands and then look at what they left behind in the fixture's fakes, the
 * registered states, the log and the files under the temporary home. Several of them touch values
 * shared by the whole process, so they set those up first and put them back before ending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/commands/conceal_state.hpp"
#include "src/commands/session_token.hpp"
#include "src/config/store/file_store.hpp"
#include "src/diagnostics/log_commands.hpp"
#include "build_config.hpp"
#include "src/state/managed_names.hpp"
#include "tests/lib/command_fixture.hpp"

namespace tolvo::testing {
namespace {

using commands::CommandRuns;

// The expected names are distinct, so equal sizes plus a successful lookup of each name leave no
// room for an extra command. Adding, removing or moving a command to another thread means changing
// this list too.
TEST(CommandTable, HoldsTheThirtyTwoCommandsWithTheirThreads) {
  const std::vector<std::pair<std::string_view, CommandRuns>> expected{
      {"snapshot", CommandRuns::runtime},           {"update_settings", CommandRuns::dispatch},
      {"save_capture_keybind", CommandRuns::dispatch}, {"delete_capture_keybind", CommandRuns::dispatch},
      {"label_capture_keybind", CommandRuns::dispatch}, {"promote_capture_keybind", CommandRuns::dispatch},
      {"save_global_keybind", CommandRuns::dispatch}, {"run_capture", CommandRuns::dispatch},
      {"resize_overlay", CommandRuns::dispatch},    {"dismiss_overlay", CommandRuns::dispatch},
      {"hold_overlay", CommandRuns::dispatch},      {"select_alternate", CommandRuns::dispatch},
      {"show_main", CommandRuns::dispatch},         {"resize_panel", CommandRuns::dispatch},
      {"hide_panel", CommandRuns::dispatch},        {"quit_app", CommandRuns::dispatch},
      {"history", CommandRuns::dispatch},           {"forget_history_entry", CommandRuns::dispatch},
      {"clear_history", CommandRuns::dispatch},     {"session_token", CommandRuns::runtime},
      {"overlay_state", CommandRuns::dispatch},     {"concealed", CommandRuns::dispatch},
      {"set_presence", CommandRuns::dispatch},      {"clear_presence", CommandRuns::dispatch},
      {"refresh_presence", CommandRuns::dispatch},  {"store_session_token", CommandRuns::runtime},
      {"diagnostic_log", CommandRuns::dispatch},    {"open_log_folder", CommandRuns::dispatch},
      {"watch_roster", CommandRuns::dispatch},      {"notify", CommandRuns::dispatch},
      {"check_update", CommandRuns::runtime},       {"install_update", CommandRuns::runtime},
  };
  // The loop below walks the expected names alone and would not notice a command added to the
  // table; the size check does.
  ASSERT_EQ(commands::command_table().size(), expected.size());
  for (const auto& [name, runs] : expected) {
    const auto found = commands::find_command(name);
    // Fatal, because the next line dereferences the lookup result.
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->runs, runs) << name;
  }
}

// No payload is sent, so a command with required arguments, such as install_update, ends in a
// rejection. That still has to count as handled and completed exactly once, which is why the
// outcome's text is not checked here.
TEST_F(CommandTest, EveryCommandIsHandledAndCompletedOnce) {
  for (const auto& command : commands::command_table()) {
    const auto outcome = call(command.name);
    EXPECT_TRUE(outcome.handled) << command.name;
    EXPECT_EQ(outcome.completions, 1) << command.name;
  }
}

// Lookup is exact: no case folding and no trimming. Zero completions means an unknown name is left
// for the caller to answer, so dispatch must not reject it by itself.
TEST_F(CommandTest, NamesThatOnlyResembleACommandAreUnknownAndLeftUnanswered) {
  for (std::string_view name : {"Snapshot", "SNAPSHOT", "snapshot ", " snapshot", "quit_App", "blocked", ""}) {
    const auto outcome = call(name);
    EXPECT_FALSE(outcome.handled) << '"' << name << '"';
    EXPECT_EQ(outcome.completions, 0) << '"' << name << '"';
  }
  // "snapshot" has 8 characters, so the explicit length 9 keeps the trailing NUL in the view.
  // Without the length the view would stop at 8 and name the real command.
  EXPECT_FALSE(call(std::string_view("snapshot\0", 9)).handled);
}

struct Rejection {
  std::string_view command;
  const char* payload;
  std::string_view text;  // the whole rejection, or its beginning when it ends in "..."
};

// The message names the first argument that fails. In the first row a null id passes as absent, so
// the complaint is about combo, while id 7 in the second row is refused for its type. For
// resize_overlay, height and left decode and the missing right is reported.
TEST_F(CommandTest, UndecodableArgumentsAreRejectedWithTheArgumentText) {
  const std::vector<Rejection> cases{
      {"save_capture_keybind", R"({"id":null})",
       "invalid args `combo` for command `save_capture_keybind`: command save_capture_keybind missing required key "
       "combo"},
      {"save_capture_keybind", R"({"id":7,"combo":"F8"})",
       "invalid args `id` for command `save_capture_keybind`: invalid type: integer `7`..."},
      {"resize_panel", R"({"height":"12"})", "invalid args `height` for command `resize_panel`: invalid type: string..."},
      {"resize_overlay", R"({"height":10,"left":true})",
       "invalid args `right` for command `resize_overlay`: command resize_overlay missing required key right"},
      {"label_capture_keybind", R"({"id":"kb_1","name":"x","platform":"linux"})",
       "invalid args `platform` for command `label_capture_keybind`: unknown variant `linux`..."},
      {"save_global_keybind", R"({"action":"copy","combo":"F8"})",
       "invalid args `action` for command `save_global_keybind`: unknown variant `copy`..."},
      {"set_presence", R"({"update":{"details":"On duty","colour":"red"}})",
       "invalid args `update` for command `set_presence`: unknown field `colour`..."},
      {"set_presence", R"({"update":{"name":"x"}})",
       "invalid args `update` for command `set_presence`: missing field `details`..."},
      {"notify", R"({"title":"Hi","body":3})", "invalid args `body` for command `notify`: invalid type: integer..."},
      {"watch_roster", R"({"guildId":"1"})",
       "invalid args `api` for command `watch_roster`: command watch_roster missing required key api"},
      {"store_session_token", R"({"token":42})",
       "invalid args `token` for command `store_session_token`: invalid type: integer..."},
      {"install_update", R"({})",
       "invalid args `progress` for command `install_update`: command install_update missing required key progress"},
  };
  for (const auto& c : cases) {
    const auto outcome = call(c.command, json::Value::parse(c.payload));
    ASSERT_TRUE(outcome.rejected) << c.command << " " << c.payload;
    // A row ending in "..." is compared by its beginning, with the three dots cut off, so the
    // decoder's closing words may vary. The other rows must match to the last character.
    if (c.text.ends_with("...")) {
      EXPECT_TRUE(outcome.rejected->starts_with(c.text.substr(0, c.text.size() - 3))) << *outcome.rejected;
    } else {
      EXPECT_EQ(*outcome.rejected, c.text);
    }
  }
}

// The payload is a built value and not JSON text, because infinity and NaN cannot be written in
// JSON.
struct FailedCheck {
  std::string_view command;
  json::Value payload;
  std::string_view logged;
};

// These arguments decode correctly and fail the command's own checks. The page gets a general text
// ending in the runtime code, and the specific reason goes to the log alone.
TEST_F(CommandTest, FailedChecksReachThePageAsTheRuntimeErrorAndTheLogWithTheirText) {
  const std::vector<FailedCheck> cases{
      {"resize_overlay", {{"height", std::numeric_limits<double>::infinity()}, {"left", false}, {"right", false}},
       "that size is not a number"},
      {"resize_panel", {{"height", std::nan("")}}, "that size is not a number"},
      {"select_alternate", {{"username", "not valid!"}}, "that username is not valid"},
      {"watch_roster", {{"api", "https://elsewhere.example"}, {"guildId", "1"}}, "that server is not valid"},
      {"watch_roster", {{"api", std::string(build::api_origin)}, {"guildId", "12a"}}, "that server is not valid"},
      {"store_session_token", {{"token", "two words"}}, "that session token is not valid"},
      {"save_capture_keybind", {{"id", "bad id"}, {"combo", "F8"}}, "that id is not valid"},
      {"delete_capture_keybind", {{"id", ""}}, "that id is not valid"},
      {"label_capture_keybind", {{"id", "capture-default"}, {"name", "a\tb"}, {"platform", "any"}},
       "that name is not valid"},
  };
  for (const auto& c : cases) {
    // One watch per row: neighbouring rows share a text, as both resize commands do, and a record
    // left from the row before would hide a missing one.
    LogWatch log;
    const auto outcome = call(c.command, c.payload);
    ASSERT_TRUE(outcome.rejected) << c.command;
    EXPECT_TRUE(outcome.rejected->ends_with("(E_RUNTIME)")) << *outcome.rejected;
    EXPECT_EQ(outcome.rejected->find(c.logged), std::string::npos) << "the check's text stays in the log";
    bool logged = false;
    // One matching record is enough; others logged during the same call do no harm.
    for (const auto& record : log.records()) logged |= record.message.find(c.logged) != std::string::npos;
    EXPECT_TRUE(logged) << c.command << ": " << c.logged;
  }
}

TEST_F(CommandTest, AnExtraKeyBesideTheArgumentsIsIgnored) {
  LogWatch log;
  const auto outcome = call("resize_panel", {{"height", 120}, {"extra", true}});
  // "null" is the JSON text of an empty answer. Comparing the optional directly also fails when
  // the call was rejected, and the rejection is then printed.
  EXPECT_EQ(outcome.resolved, "null") << outcome.rejected.value_or("");
}

TEST_F(CommandTest, ConcealedIsFalseUntilTheFocusWatcherConceals) {
  // The state is a global that an earlier test may have changed, so the starting value is set
  // explicitly. Undecided has to read as not concealed.
  commands::LAST_CONCEAL_STATE = commands::conceal_undecided;
  EXPECT_EQ(call("concealed").resolved, "false");
  commands::LAST_CONCEAL_STATE = commands::conceal_shown;
  EXPECT_EQ(call("concealed").resolved, "false");
  commands::LAST_CONCEAL_STATE = commands::conceal_concealed;
  EXPECT_EQ(call("concealed").resolved, "true");
  // Put back for the tests that follow. The checks above are non-fatal, so this line is reached
  // even when one of them fails.
  commands::LAST_CONCEAL_STATE = commands::conceal_undecided;
}

TEST_F(CommandTest, ShowMainAndQuitAppReachTheShell) {
  EXPECT_EQ(call("show_main").resolved, "null");
  EXPECT_EQ(shell_.focused, 1);
  EXPECT_EQ(call("quit_app").resolved, "null");
  EXPECT_EQ(shell_.exits, std::vector<int>{0});
}

// The order matters: store, read back, delete, and only then search the log and the files, so that
// each step has had its chance to leak the token.
TEST_F(CommandTest, TheSessionTokenIsStoredReadBackAndDeletedByAnEmptyCall) {
  LogWatch log;
  // File logging is on before the token is first used; otherwise the search at the end would have
  // no log file from these calls to look through.
  diagnostics::set_debug_log(paths_, true);
  auto stored = call("store_session_token", {{"token", "tok.en-1"}});
  EXPECT_EQ(stored.resolved, "null");
  EXPECT_EQ(last_payload_["token"], "") << "the call's JSON copy of the token is zeroed";
  // Answers are JSON text, so the quotes belong to the expected string.
  EXPECT_EQ(call("session_token").resolved, "\"tok.en-1\"");

  // Leaving out the token is the request to delete it, and reading it afterwards gives null, not
  // an error.
  EXPECT_EQ(call("store_session_token").resolved, "null");
  EXPECT_EQ(call("session_token").resolved, "null");

  // The token is in no log record, in the ring or in any file the program wrote.
  diagnostics::set_debug_log(paths_, false);
  for (const auto& record : log.records()) EXPECT_EQ(record.message.find("tok.en-1"), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.root())) {
    // The walk also yields directories, which have no content to read.
    if (entry.is_regular_file()) {
      EXPECT_EQ(read_file(entry.path()).find("tok.en-1"), std::string::npos) << entry.path();
    }
  }
}

// A store that fails must not look like a store without a token: the latter resolves to null, the
// former is rejected.
TEST_F(CommandTest, AKeychainFailureIsTheRuntimeError) {
  secrets_.fail_entries("no service");
  const auto outcome = call("session_token");
  ASSERT_TRUE(outcome.rejected);
  EXPECT_TRUE(outcome.rejected->ends_with("(E_RUNTIME)"));
}

// The answer and the state in memory must both equal the normalised record. The expected value
// comes from normalise_settings, so the test does not repeat its limits. For the file only its
// existence is checked.
TEST_F(CommandTest, UpdateSettingsSavesAndAnswersTheNormalisedRecord) {
  auto settings = config::default_settings();
  settings.behaviour.close_to_tray = false;
  settings.behaviour.ding_volume = 250;
  const auto outcome = call("update_settings", {{"settings", json::Value::parse(config::serialize_settings(settings))}});
  ASSERT_TRUE(outcome.resolved) << outcome.rejected.value_or("");
  const auto stored = config::normalise_settings(settings);
  EXPECT_EQ(*outcome.resolved, config::serialize_settings(stored));
  EXPECT_EQ(states_.get<state::AppState>().settings.read(), stored);
  EXPECT_TRUE(std::filesystem::exists(home_.data_dir() / "settings.json"));
}

// Closing shows in two places: an event sent to the overlay window, and the window being hidden,
// which is looked at only after the pending delays have run.
TEST_F(CommandTest, TurningCapturesOffClosesTheOverlay) {
  overlay_window_.visible = true;
  auto settings = config::default_settings();
  settings.behaviour.capture_enabled = false;
  const auto outcome = call("update_settings", {{"settings", json::Value::parse(config::serialize_settings(settings))}});
  ASSERT_TRUE(outcome.resolved) << outcome.rejected.value_or("");
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(overlay_window_.events.empty());
  EXPECT_EQ(overlay_window_.events.back().first, overlay::overlay_closing_event);
  overlay_delays_.run_all();
  EXPECT_FALSE(overlay_window_.visible);
}

// No id is sent, and the capture list then holds two entries. The answer must carry the same
// keybinds as the state, so the page can use it without asking again.
TEST_F(CommandTest, KeybindCommandsAnswerTheChange) {
  const auto outcome = call("save_capture_keybind", {{"combo", "F8"}});
  ASSERT_TRUE(outcome.resolved) << outcome.rejected.value_or("");
  const auto change = json::read<config::KeybindChange>(*outcome.resolved);
  ASSERT_TRUE(change);
  EXPECT_FALSE(change->conflict);
  EXPECT_EQ(change->keybinds, states_.get<state::AppState>().keybinds.read());
  EXPECT_EQ(change->keybinds.capture.size(), 2u);
}

// A malformed id is answered with the current list and sends no event. Clearing sends one even
// though the list was already empty.
TEST_F(CommandTest, HistoryChangesAreSentToTheMainWindowButABadIdChangesNothing) {
  EXPECT_EQ(call("history").resolved, "[]");
  EXPECT_EQ(call("forget_history_entry", {{"id", "not an id!"}}).resolved, "[]");
  EXPECT_TRUE(events_.sent.empty());
  EXPECT_EQ(call("clear_history").resolved, "[]");
  ASSERT_EQ(events_.sent.size(), 1u);
  // The recorded text is the window, the event name and the JSON payload, separated by spaces.
  EXPECT_EQ(events_.sent[0], "main ondel://history []");
}

TEST_F(CommandTest, NotifyHandsTheCleanedNotificationOver) {
  // The space after \x01 ends the hex escape and is part of the title, so removing the control
  // character leaves "Ban logged".
  EXPECT_EQ(call("notify", {{"title", "Ban\x01 logged"}, {"source", "Main server"}}).resolved, "null");
  ASSERT_EQ(notifier_.posted.size(), 1u);
  EXPECT_EQ(notifier_.posted[0].title, "Ban logged");
}

// Null tells the page only that the request was taken; what became of the presence is not part of
// the answer.
TEST_F(CommandTest, PresenceCommandsAnswerNullWithoutWaiting) {
  EXPECT_EQ(call("set_presence", {{"update", {{"details", " x "}}}}).resolved, "null");
  EXPECT_EQ(call("clear_presence").resolved, "null");
  EXPECT_EQ(call("refresh_presence").resolved, "null");
}

// The folder can be opened only while file logging is on. With it off, the command is rejected and
// the opener is not reached, so just one opened path is counted at the end.
TEST_F(CommandTest, LogCommandsAnswerTheRingAndOpenTheFolder) {
  const auto records = call("diagnostic_log");
  ASSERT_TRUE(records.resolved);
  EXPECT_TRUE(json::Value::parse(*records.resolved).is_array());
  const auto off = call("open_log_folder");
  ASSERT_TRUE(off.rejected);
  EXPECT_TRUE(off.rejected->ends_with("(E_RUNTIME)"));

  diagnostics::set_debug_log(paths_, true);
  EXPECT_EQ(call("open_log_folder").resolved, "null");
  // Turned off before the fatal check below, which could leave the test early with file logging
  // still on.
  diagnostics::set_debug_log(paths_, false);
  ASSERT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(opener_.opened[0], home_.log_dir().string());
}

}  // namespace
}  // namespace tolvo::testing
