/*
 * Feeds argument lists to parse_game_options and checks both outcomes: one full command line whose
 * parsed fields are compared one by one, and a table of command lines that must each come back as
 * an error.
 */
#include "tests/e2e/game/game_options.hpp"

#include <gtest/gtest.h>

namespace tolvo::game {
namespace {

TEST(GameOptions, ReadsGeometryAndNames) {
  // Offsets may be negative, with the minus after the separating plus: "+-20+35" reads as x -20
  // and y 35. The refused "0x480+0+0" below shows that a width of zero is not accepted.
  auto options = parse_game_options({"--geometry", "640x480+-20+35", "--name", "a@b@10,-4", "--name",
                                     "Builderman@320,200", "--font-size", "24"});
  ASSERT_TRUE(options.ok()) << options.error();
  EXPECT_EQ(options->width, 640);
  EXPECT_EQ(options->height, 480);
  EXPECT_EQ(options->x, -20);
  EXPECT_EQ(options->y, 35);
  EXPECT_EQ(options->font_size, 24);
  ASSERT_EQ(options->names.size(), 2u);
  EXPECT_EQ(options->names[0].name, "a@b");  // the point follows the last "@"
  EXPECT_EQ(options->names[0].y, -4);
  EXPECT_EQ(options->names[1].name, "Builderman");
  EXPECT_EQ(options->names[1].x, 320);
}

TEST(GameOptions, RefusesMalformedArguments) {
  const std::vector<std::vector<std::string>> refused = {
      {"--geometry"},
      {"--geometry", "640x480"},
      {"--geometry", "0x480+0+0"},
      {"--geometry", "640x480+1+2junk"},
      {"--name", "@10,10"},
      {"--name", "alice@10"},
      {"--name", "alice"},
      {"--font-size", "2"},
      {"--colour", "red"},
  };
  for (const auto& arguments : refused) {
    EXPECT_FALSE(parse_game_options(arguments).ok()) << arguments[0] << " " << arguments.back();
  }
}

}  // namespace
}  // namespace tolvo::game
