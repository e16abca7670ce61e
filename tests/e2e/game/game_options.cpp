/*
 * Turns the test game's command line into its window geometry, font size and list of name tags.
 * Arguments are read as pairs of flag and value, each value goes to a small strict reader, and the
 * first one that does not fit ends the parsing with a message quoting it.
 */
#include "tests/e2e/game/game_options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tolvo::game {
namespace {

// The number has to fill the whole text: "-20" passes, while "12px", "+5" and " 5" do not. `out`
// may already be changed when this returns false, as with "12px".
bool read_int(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// WIDTHxHEIGHT+X+Y, the offsets may be negative ("+-20").
bool read_geometry(std::string_view text, GameOptions& options) {
  std::size_t times = text.find('x');
  std::size_t plus = text.find('+');
  if (times == std::string_view::npos || plus == std::string_view::npos || plus < times) return false;
  // In "1600x900+160+90" the marks are at 4, 8 and 12, which cuts out 1600, 900, 160 and 90.
  std::size_t second_plus = text.find('+', plus + 1);
  if (second_plus == std::string_view::npos) return false;
  return read_int(text.substr(0, times), options.width) &&
         read_int(text.substr(times + 1, plus - times - 1), options.height) &&
         read_int(text.substr(plus + 1, second_plus - plus - 1), options.x) &&
         read_int(text.substr(second_plus + 1), options.y) && options.width > 0 && options.height > 0;
}

// NAME@X,Y; the name is everything before the last "@".
bool read_name(std::string_view text, NameTag& tag) {
  // Searching from the end lets a name contain the sign itself: "a@b@10,20" is the name "a@b" at
  // 10,20. An empty name is refused.
  std::size_t at = text.rfind('@');
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view point = text.substr(at + 1);
  std::size_t comma = point.find(',');
  if (comma == std::string_view::npos) return false;
  tag.name = std::string(text.substr(0, at));
  return read_int(point.substr(0, comma), tag.x) && read_int(point.substr(comma + 1), tag.y);
}

}  // namespace

Result<GameOptions, std::string> parse_game_options(const std::vector<std::string>& arguments) {
  GameOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    if (i + 1 >= arguments.size()) return Err("missing value after " + flag);
    // Steps over the value, so the loop goes on at the next flag.
    const std::string& value = arguments[++i];
    if (flag == "--geometry") {
      if (!read_geometry(value, options)) return Err("bad --geometry \"" + value + "\" (WIDTHxHEIGHT+X+Y)");
    } else if (flag == "--name") {
      NameTag tag;
      if (!read_name(value, tag)) return Err("bad --name \"" + value + "\" (NAME@X,Y)");
      // Repeated names add up in the order given; for the other flags the last one wins.
      options.names.push_back(std::move(tag));
    } else if (flag == "--font-size") {
      int size = 0;
      // Both ends of the range, 4 and 200, are allowed.
      if (!read_int(value, size) || size < 4 || size > 200) return Err("bad --font-size \"" + value + "\"");
      options.font_size = size;
    } else {
      return Err("unknown option " + flag);
    }
  }
  return options;
}

}  // namespace tolvo::game
