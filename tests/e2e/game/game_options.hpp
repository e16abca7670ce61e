// The command line of the test game:
//   roblox-test-game --geometry 800x600+100+50 --name Builderman@200,150 --name alice_01@420,310
// Each name is drawn with its centre at the given point of the window; --font-size sets the text height
// in pixels (default 18).
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::game {

struct NameTag {
  std::string name;
  int x = 0;  // centre, window pixels
  int y = 0;
};

struct GameOptions {
  int x = 0;
  int y = 0;
  int width = 800;
  int height = 600;
  double font_size = 18;
  std::vector<NameTag> names;
};

Result<GameOptions, std::string> parse_game_options(const std::vector<std::string>& arguments);

}  // namespace tolvo::game
