/*
 * Checks how a running game is recognised by process name. The walking tests replace the system's
 * process folder with a temporary one holding numbered folders, each with a comm file.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_config.hpp"
#include "src/system/game_process.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::testing {
namespace {

TEST(GameProcess, AnyNameBeginningWithRobloxInAnyCaseCounts) {
  for (std::string_view name : {"RobloxPlayerBeta", "robloxplayer", "ROBLOX", "RobloxStudio", "roblox.exe"}) {
    EXPECT_TRUE(system::is_game_process_name(name)) << name;
  }
  for (std::string_view name : {"", "robl", "myroblox", " roblox", "bash"}) {
    EXPECT_FALSE(system::is_game_process_name(name)) << name;
  }
}

// The "self" entry holds a matching name but is not a number, so it does not count; 4242 does. A
// missing root gives false, not an error.
TEST(GameProcess, WalksOnlyTheProcessFoldersOfTheRoot) {
  TempHome proc;
  write_file(proc.root() / "1" / "comm", "systemd\n");
  write_file(proc.root() / "self" / "comm", "RobloxPlayerBeta\n");
  EXPECT_FALSE(system::any_game_process(proc.root()));
  write_file(proc.root() / "4242" / "comm", "RobloxPlayerBeta\n");
  EXPECT_TRUE(system::any_game_process(proc.root()));
  EXPECT_FALSE(system::any_game_process(proc.root() / "missing"));
}

// With a name given, the loose prefix rule is off: another suffix or other capitals no longer
// count, and only process 13 matches.
TEST(GameProcess, NarrowedToOneNameCountsThatNameAloneAndExactly) {
  TempHome proc;
  write_file(proc.root() / "10" / "comm", "RobloxPlayerBeta\n");
  write_file(proc.root() / "11" / "comm", "roblox-0000beef\n");
  EXPECT_FALSE(system::any_game_process(proc.root(), "roblox-1a2b3c4d"));
  write_file(proc.root() / "12" / "comm", "ROBLOX-1A2B3C4D\n");
  EXPECT_FALSE(system::any_game_process(proc.root(), "roblox-1a2b3c4d"));
  write_file(proc.root() / "13" / "comm", "roblox-1a2b3c4d\n");
  EXPECT_TRUE(system::any_game_process(proc.root(), "roblox-1a2b3c4d"));
}

TEST(GameProcess, OnlyATestBuildNarrowsTheCheck) {
  ASSERT_EQ(setenv(system::test_game_process_variable, "roblox-1a2b3c4d", 1), 0);
  EXPECT_EQ(system::only_game_process_name(), build::test_build ? "roblox-1a2b3c4d" : "");
  // The environment belongs to the whole process, so the variable must not outlive this test.
  unsetenv(system::test_game_process_variable);
  EXPECT_EQ(system::only_game_process_name(), "");
}

}  // namespace
}  // namespace tolvo::testing
