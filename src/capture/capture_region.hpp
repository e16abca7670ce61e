// Where a capture cuts the screen: the display under the pointer (or the configured one) and a rectangle
// of the configured size centred on the pointer, pushed back inside that display.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/ocr/username.hpp"
#include "src/system/probe.hpp"

namespace tolvo::capture {

// x ≤ px < x + width and y ≤ py < y + height; the sums saturate at the signed 32-bit maximum.
bool display_contains(const system::DisplayInfo& display, std::int32_t px, std::int32_t py);

// The record with `display_id` when one has it, else the first that holds the pointer.
std::optional<system::DisplayInfo> choose_display(const std::vector<system::DisplayInfo>& displays,
                                                  std::optional<std::uint32_t> display_id, std::int32_t px,
                                                  std::int32_t py);

// Relative to the display's top-left corner, in points. Width or height 0 means there is nothing to cut.
struct DisplayRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const DisplayRect&) const = default;
};

// The wanted size cut to the display's, centred on the pointer and clamped into the display.
DisplayRect capture_rect(const system::DisplayInfo& display, std::uint32_t wanted_width,
                         std::uint32_t wanted_height, std::int32_t px, std::int32_t py);

// The rectangle in global points.
ocr::ScreenRect global_region(const system::DisplayInfo& display, const DisplayRect& rect);

}  // namespace tolvo::capture
