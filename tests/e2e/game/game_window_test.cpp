// The test game on a private display: where it says it drew each name, a name tag is on screen.
#include <gtest/gtest.h>

#include "platform/json/parse.hpp"
#include "platform/x11/capture.hpp"
#include "platform/x11/frontmost.hpp"
#include "tests/x11/support/child_process.hpp"
#include "tests/x11/support/private_display.hpp"

namespace tolvo::game {
namespace {

struct Tally {
  int light = 0;  // the tag's text
  int dark = 0;   // its outline
};

Tally tally(const image::RgbaImage& image) {
  Tally t;
  for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
    const std::uint8_t* p = image.bytes.data() + i;
    if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++t.light;
    if (p[0] < 40 && p[1] < 40 && p[2] < 45) ++t.dark;
  }
  return t;
}

TEST(TestGame, DrawsNameTagsWhereItSays) {
  xtest::PrivateDisplay server({.window_manager = true});
  ASSERT_FALSE(server.name().empty()) << server.error();
  xtest::ChildProcess game({TOLVO_TEST_GAME, "--geometry", "640x400+100+80", "--name", "Builderman@200,120",
                            "--name", "night_owl_77@420,300"},
                           {"DISPLAY=" + server.name()});
  auto line = game.read_line(std::chrono::seconds(30));
  ASSERT_TRUE(line.has_value()) << "the game printed nothing";
  auto placement = json::parse_strict(*line);
  ASSERT_TRUE(placement.ok()) << placement.error();
  EXPECT_EQ((*placement)["pid"].get<int>(), game.pid());
  const json::Value& window = (*placement)["window"];
  EXPECT_EQ(window["x"].get<int>(), 100);
  EXPECT_EQ(window["y"].get<int>(), 80);
  const json::Value& names = (*placement)["names"];
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0]["name"], "Builderman");
  EXPECT_EQ(names[0]["x"].get<int>(), 300);
  EXPECT_EQ(names[0]["y"].get<int>(), 200);

  auto connection = x11::Connection::open(server.name().c_str());
  ASSERT_TRUE(connection.ok());
  for (const json::Value& name : names) {
    SCOPED_TRACE(name["name"].get<std::string>());
    const int x = name["x"].get<int>();
    const int y = name["y"].get<int>();
    // Around the centre: light text in a dark outline.
    auto tag = x11::capture_region(*connection, x11::Rect{x - 60, y - 10, 120, 20});
    ASSERT_TRUE(tag.ok()) << tag.error();
    Tally inside = tally(*tag);
    EXPECT_GT(inside.light, 150);
    EXPECT_GT(inside.dark, 150);
    // Well above the tag there is only the scene, which has no such white.
    auto above = x11::capture_region(*connection, x11::Rect{x - 60, y - 60, 120, 20});
    ASSERT_TRUE(above.ok()) << above.error();
    EXPECT_LT(tally(*above).light, inside.light / 10);
  }
}

TEST(TestGame, RefusesBadArgumentsWithAMessage) {
  xtest::ChildProcess game({TOLVO_TEST_GAME, "--name", "nobody"}, {});
  ASSERT_TRUE(game.started());
  EXPECT_FALSE(game.read_line(std::chrono::seconds(30)).has_value());
  EXPECT_EQ(game.stop(), 2);
}

}  // namespace
}  // namespace tolvo::game
