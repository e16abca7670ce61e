/*
 * Checks how probe_frontmost sorts the front scene into the game, this application, another
 * application or no window. One table holds the cases; each row fills a fake desktop with a scene
 * and a main-window flag and names the expected kind. Together the rows fix which window is taken
 * as the front one and how path, owner name and pid then decide.
 */
#include <gtest/gtest.h>

#include "src/focus/frontmost.hpp"
#include "tests/focus/fake_desktop.hpp"

namespace tolvo::focus {
namespace {

using testing::our_pid;

constexpr std::int64_t game_pid = 100;

// The defaults give a window that counts and whose owner does not point to the game, so a row
// spells out only what it is about.
ScreenWindow window_of(std::int64_t pid, std::optional<double> width, std::optional<double> height,
                       std::string owner = "firefox", std::optional<std::uint64_t> number = 7) {
  return {pid, number, width, height, std::move(owner)};
}

struct ProbeCase {
  std::string_view name;
  std::optional<FrontScene> scene;
  bool main_focused;
  FrontmostKind expected;
};

TEST(ProbeFrontmost, TellsTheGameOurWindowsAndOthersApart) {
  // A match in either the path or the owner name is enough: "RobloxPlayer.exe" wins although the
  // owner is firefox, and "roblox-test-gam" wins over a RobloxStudio path. That owner is the test
  // game's 16-letter program name cut to 15, the length Linux keeps for a process name. A side of
  // 49 rules a window out even when the other is 600, while 50 x 50 is enough. A window that is
  // passed over has no say through its owner either, as the row with an unnumbered "roblox" window
  // in front of a firefox one shows.
  const std::vector<ProbeCase> cases{
      {"game by its executable", FrontScene{{game_pid, "/opt/game/RobloxPlayer.exe"}, {window_of(game_pid, 800, 600)}},
       false, FrontmostKind::Roblox},
      {"game by its owner name", FrontScene{{game_pid, std::nullopt}, {window_of(game_pid, 800, 600, "Roblox")}}, false,
       FrontmostKind::Roblox},
      {"development tool", FrontScene{{game_pid, "/apps/RobloxStudio.app"}, {window_of(game_pid, 800, 600, "RobloxStudio")}},
       false, FrontmostKind::Other},
      {"tool path but game owner", FrontScene{{game_pid, "/apps/RobloxStudio"}, {window_of(game_pid, 800, 600, "roblox-test-gam")}},
       false, FrontmostKind::Roblox},
      {"too short to be the game", FrontScene{{game_pid, "/usr/bin/roblo"}, {window_of(game_pid, 800, 600, "robl")}}, false,
       FrontmostKind::Other},
      {"another application", FrontScene{{game_pid, "/usr/lib/firefox/firefox"}, {window_of(game_pid, 800, 600)}}, false,
       FrontmostKind::Other},
      {"our tray panel", FrontScene{{our_pid, "/usr/bin/tolvo-dunmo"}, {window_of(our_pid, 300, 400)}}, false,
       FrontmostKind::ThisApp},
      {"our main window", FrontScene{{our_pid, "/usr/bin/tolvo-dunmo"}, {window_of(our_pid, 1360, 860)}}, true,
       FrontmostKind::Other},
      {"only small windows", FrontScene{{game_pid, "/opt/roblox"}, {window_of(game_pid, 49, 600), window_of(game_pid, 600, 49)}},
       false, FrontmostKind::NoWindow},
      {"exactly 50 x 50 counts", FrontScene{{game_pid, "/opt/roblox"}, {window_of(game_pid, 50, 50)}}, false,
       FrontmostKind::Roblox},
      {"a window without bounds counts", FrontScene{{game_pid, "/opt/roblox"}, {window_of(game_pid, std::nullopt, std::nullopt)}},
       false, FrontmostKind::Roblox},
      {"a window without a number is passed over",
       FrontScene{{game_pid, std::nullopt},
                  {window_of(game_pid, 800, 600, "roblox", std::nullopt), window_of(game_pid, 800, 600, "firefox")}},
       false, FrontmostKind::Other},
      {"the front window of another process is passed over",
       FrontScene{{game_pid, std::nullopt}, {window_of(7, 800, 600, "firefox"), window_of(game_pid, 800, 600, "Roblox")}},
       false, FrontmostKind::Roblox},
      {"nothing in front", std::nullopt, false, FrontmostKind::NoWindow},
      {"an application without windows", FrontScene{{game_pid, "/opt/roblox"}, {}}, false, FrontmostKind::NoWindow},
  };
  // Each row gets a fresh fake, so no scene or flag carries over to the next.
  for (const auto& c : cases) {
    testing::FakeFrontmost queries;
    queries.scene = c.scene;
    queries.main_focused = c.main_focused;
    EXPECT_EQ(probe_frontmost(queries), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tolvo::focus
