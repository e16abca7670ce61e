/*
 * Finds a running game by going through the numeric folders under the process root and matching
 * the first line of each comm file. The match is a case-insensitive prefix, or one exact name when
 * the caller gives one.
 */
#include "src/system/game_process.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "build_config.hpp"
#include "platform/base/ascii.hpp"

namespace tolvo::system {
namespace {

// Linux cuts comm to 15 characters, so the 16-character robloxplayerbeta appears one letter short
// there and matches through a shorter prefix.
constexpr std::array<std::string_view, 4> game_prefixes{"robloxplayerbeta", "robloxplayer", "roblox",
                                                        "robloxplayerbeta.exe"};

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_game_process_name(std::string_view name) {
  return std::any_of(game_prefixes.begin(), game_prefixes.end(),
                     [&](std::string_view prefix) { return ascii::starts_with_ignoring_case(name, prefix); });
}

std::string only_game_process_name() {
  if constexpr (build::test_build) {
    if (const char* name = std::getenv(test_game_process_variable)) return name;
  }
  return {};
}

bool any_game_process(const std::filesystem::path& proc_root, std::string_view only_name) {
  const auto counts = [&](std::string_view name) {
    return only_name.empty() ? is_game_process_name(name) : name == only_name;
  };
  std::error_code error;
  std::filesystem::directory_iterator entries(proc_root, error);
  if (error) return false;
  for (const auto& entry : entries) {
    if (!all_digits(entry.path().filename().string())) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    // A process can end between the listing and this read; its entry is then skipped.
    if (!std::getline(comm, name)) continue;
    if (counts(name)) return true;
  }
  return false;
}

}  // namespace tolvo::system
