/*
 * Classifies the application in front. It needs a window that counts before anything else, then
 * tells this program apart by process id, and finally looks for the game by executable name and
 * window owner name.
 */
#include "src/focus/frontmost.hpp"

#include <algorithm>
#include <string_view>

#include "platform/base/ascii.hpp"

namespace tolvo::focus {
namespace {

// Smaller windows (badges, tool tips) do not make an application count as showing itself.
constexpr double min_window_side = 50;
constexpr std::string_view game_prefix = "roblox";
// The game's development tool shares the prefix but is not the game.
constexpr std::string_view tool_marker = "studio";

// A side of exactly 50 is enough, and an unknown side doesn't rule a window out.
bool counts(const ScreenWindow& window, std::int64_t pid) {
  if (window.owner_pid != pid || !window.number) return false;
  if (window.width && *window.width < min_window_side) return false;
  if (window.height && *window.height < min_window_side) return false;
  return true;
}

// The last path component without its last extension.
std::string_view location_stem(std::string_view location) {
  while (location.size() > 1 && location.back() == '/') location.remove_suffix(1);
  // "/Apps/Roblox.app/" has lost its trailing slash by now and becomes "Roblox.app", then
  // "Roblox". A dot in first place is kept, so ".roblox" stays whole.
  if (auto slash = location.rfind('/'); slash != std::string_view::npos) location.remove_prefix(slash + 1);
  if (auto dot = location.rfind('.'); dot != std::string_view::npos && dot > 0) location = location.substr(0, dot);
  return location;
}

// Expects lower-case text: "robloxplayer" matches, and so does "robloxstudio", which callers must
// rule out with tool_marker.
bool names_the_game(const std::string& lower) {
  return lower.size() >= game_prefix.size() && lower.starts_with(game_prefix);
}

}  // namespace

FrontmostKind probe_frontmost(FrontmostQueries& queries) {
  const auto scene = queries.front_scene();
  if (!scene) return FrontmostKind::NoWindow;
  const FrontmostApp& app = scene->app;
  const auto& windows = scene->windows;
  // The list runs front to back, so this is the application's foremost window that counts.
  auto front = std::find_if(windows.begin(), windows.end(), [&](const ScreenWindow& w) { return counts(w, app.pid); });
  if (front == windows.end()) return FrontmostKind::NoWindow;

  // Comes after the window check, so this program with only tiny windows gives NoWindow, not
  // ThisApp.
  if (app.pid == queries.own_pid()) {
    return queries.main_window_focused() ? FrontmostKind::Other : FrontmostKind::ThisApp;
  }
  if (app.location) {
    const std::string stem = ascii::to_lower(location_stem(*app.location));
    if (names_the_game(stem) && stem.find(tool_marker) == std::string::npos) return FrontmostKind::Roblox;
  }
  // Also tried when a path is known but didn't match, as the executable may carry a different name
  // from its window's owner.
  const std::string owner = ascii::to_lower(front->owner_name);
  if (names_the_game(owner) && owner.find(tool_marker) == std::string::npos) return FrontmostKind::Roblox;
  return FrontmostKind::Other;
}

}  // namespace tolvo::focus
