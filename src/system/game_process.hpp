// Whether a Roblox client runs, from the executable names under /proc.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvo::system {

// Test builds: the one executable name that counts as the game, so that a test world's program sees its own
// world's game and not another world's on the same machine.
inline constexpr const char* test_game_process_variable = "TOLVO_TEST_GAME_PROCESS";

// The name, in ASCII lower case, begins with one of the game's process prefixes.
bool is_game_process_name(std::string_view name);

// The exact name the game check is narrowed to: in test builds the variable's value when it is set, else
// empty (every name of the game counts).
std::string only_game_process_name();

// Walks the numeric folders of `proc_root` and reads each process's executable name (its comm file): a
// name of the game counts, or with `only_name` given, that name alone. Unreadable entries are passed over;
// a root that cannot be listed gives false.
bool any_game_process(const std::filesystem::path& proc_root = "/proc", std::string_view only_name = {});

}  // namespace tolvo::system
