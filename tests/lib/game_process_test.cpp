#include <gtest/gtest.h>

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

TEST(GameProcess, WalksOnlyTheProcessFoldersOfTheRoot) {
  TempHome proc;
  write_file(proc.root() / "1" / "comm", "systemd\n");
  write_file(proc.root() / "self" / "comm", "RobloxPlayerBeta\n");
  EXPECT_FALSE(system::any_game_process(proc.root()));
  write_file(proc.root() / "4242" / "comm", "RobloxPlayerBeta\n");
  EXPECT_TRUE(system::any_game_process(proc.root()));
  EXPECT_FALSE(system::any_game_process(proc.root() / "missing"));
}

}  // namespace
}  // namespace tolvo::testing
