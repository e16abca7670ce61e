// Whether a Roblox client runs, from the executable names under /proc.
#pragma once

#include <filesystem>
#include <string_view>

namespace tolvo::system {

// The name, in ASCII lower case, begins with one of the game's process prefixes.
bool is_game_process_name(std::string_view name);

// Walks the numeric folders of `proc_root` and reads each process's executable name (its comm file).
// Unreadable entries are passed over; a root that cannot be listed gives false.
bool any_game_process(const std::filesystem::path& proc_root = "/proc");

}  // namespace tolvo::system
