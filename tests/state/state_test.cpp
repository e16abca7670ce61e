/*
 * Checks that StateRegistry holds one value per type and that looking up a type nobody registered
 * ends the process. The second case needs a log file, because the process that fails is a child
 * and its message has to reach the parent.
 */
#include <gtest/gtest.h>

#include "src/diagnostics/log_commands.hpp"
#include "src/state/app_state.hpp"
#include "src/state/managed_names.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::testing {
namespace {

TEST(StateRegistry, KeepsTheFirstValueOfAType) {
  state::StateRegistry states;
  auto first = std::make_shared<state::AppState>(config::default_settings(), config::default_keybinds());
  auto changed = config::default_settings();
  changed.behaviour.close_to_tray = false;
  states.manage(first);
  states.manage(std::make_shared<state::AppState>(changed, config::default_keybinds()));
  // Comparing addresses proves that the first object itself is kept, not an equal copy.
  EXPECT_EQ(&states.get<state::AppState>(), first.get());
  EXPECT_EQ(states.registered().size(), 1u);
}

// The fatal record goes only to the log sink, so the dying child writes it to ondel.log for the parent.
TEST(StateRegistryDeathTest, ALookupBeforeRegistrationIsFatalWithTheStateName) {
  TempHome home;
  const auto paths = home.app_paths();
  diagnostics::install_logger();
  // Must come before the death test, so that the child starts with file logging already on.
  diagnostics::set_debug_log(paths, true);
  state::StateRegistry states;
  EXPECT_DEATH(states.get<history::History>(), "");
  diagnostics::set_debug_log(paths, false);

  const std::string file = read_file(home.log_dir() / "ondel.log");
  EXPECT_NE(file.find("state() called before manage() for tolvo_ondel_lib::history::History"), std::string::npos)
      << file;
  EXPECT_NE(file.find("ondel::panic"), std::string::npos);
}

}  // namespace
}  // namespace tolvo::testing
