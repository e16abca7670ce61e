/*
 * Works out which part of the screen a capture reads. choose_display picks the display,
 * capture_rect places a rectangle inside it, and global_region shifts that rectangle into global
 * points. Sums and differences of coordinates are taken in 64 bits and narrowed after clamping.
 */
#include "src/capture/capture_region.hpp"

#include <algorithm>
#include <limits>

namespace tolvo::capture {
namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// A start of 2147483000 with length 1920 ends at 2147483647, not past it.
std::int64_t saturated_end(std::int32_t start, std::uint32_t length) {
  return std::min<std::int64_t>(std::int64_t{start} + length, int32_max);
}

// Needs length <= display_length, because std::clamp is undefined when its upper bound is below 0;
// capture_rect cuts the size first. With display 1920 and length 600, offset 1500 becomes 1320 and
// -50 becomes 0.
std::int32_t clamp_offset(std::int64_t offset, std::uint32_t display_length, std::uint32_t length) {
  const std::int64_t room = std::int64_t{display_length} - length;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, std::min(room, int32_max)));
}

}  // namespace

bool display_contains(const system::DisplayInfo& display, std::int32_t px, std::int32_t py) {
  const auto& b = display.bounds;
  return b.x <= px && px < saturated_end(b.x, b.width) && b.y <= py && py < saturated_end(b.y, b.height);
}

std::optional<system::DisplayInfo> choose_display(const std::vector<system::DisplayInfo>& displays,
                                                  std::optional<std::uint32_t> display_id, std::int32_t px,
                                                  std::int32_t py) {
  if (display_id) {
    auto named = std::ranges::find(displays, *display_id, &system::DisplayInfo::id);
    // An id that matches no display falls through to the pointer search.
    if (named != displays.end()) return *named;
  }
  auto under = std::ranges::find_if(displays, [&](const auto& d) { return display_contains(d, px, py); });
  if (under != displays.end()) return *under;
  return std::nullopt;
}

DisplayRect capture_rect(const system::DisplayInfo& display, std::uint32_t wanted_width,
                         std::uint32_t wanted_height, std::int32_t px, std::int32_t py) {
  const auto& b = display.bounds;
  const std::uint32_t w = std::min(wanted_width, b.width);
  const std::uint32_t h = std::min(wanted_height, b.height);
  // Computed wide so that a pointer far off the display cannot overflow.
  const std::int64_t left = std::int64_t{px} - (std::int64_t{b.x} + w / 2);
  // Pointer y 500 on a display at y 0 with h 400 gives top 300.
  const std::int64_t top = std::int64_t{py} - (std::int64_t{b.y} + h / 2);
  return {clamp_offset(left, b.width, w), clamp_offset(top, b.height, h), w, h};
}

ocr::ScreenRect global_region(const system::DisplayInfo& display, const DisplayRect& rect) {
  auto to_int32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, int32_min, int32_max)); };
  return {to_int32(std::int64_t{display.bounds.x} + rect.left), to_int32(std::int64_t{display.bounds.y} + rect.top),
          rect.width, rect.height};
}

}  // namespace tolvo::capture
