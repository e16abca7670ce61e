#pragma once

#include <cstdint>

namespace tolvo::x11 {

// Root-window pixels: origin at the top-left corner of the X screen, y downwards.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Rect&) const = default;
};

}  // namespace tolvo::x11
