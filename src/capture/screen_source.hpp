// What a capture asks of the system: whether it may read the screen, which displays there are, and the
// pixels of a rectangle of one display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "src/system/probe.hpp"

namespace tolvo::capture {

class ScreenAccess {
 public:
  virtual ~ScreenAccess() = default;
  // Whether this process may capture the screen now.
  virtual bool preflight() = 0;
  // Asks the system for access; the system may show a prompt. Its answer is not awaited.
  virtual void request() = 0;
  // Opens the system's screen-recording settings without waiting; an Err carries the launcher's text.
  virtual Result<void, std::string> open_settings() = 0;
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // Ids of the active displays (at most 16), in the facility's order; an Err carries the facility's text.
  virtual Result<std::vector<std::uint32_t>, std::string> display_ids() = 0;
  // One display's record, bounds in global points; none when it cannot be read.
  virtual std::optional<system::DisplayInfo> display_info(std::uint32_t id) = 0;
  // (left, top, width, height) in points relative to the display's top-left corner. The image has the
  // display's pixel density: twice the size on a display with scale 2.
  virtual Result<image::RgbaImage, std::string> capture_region(std::uint32_t id, std::int32_t left,
                                                               std::int32_t top, std::uint32_t width,
                                                               std::uint32_t height) = 0;
};

}  // namespace tolvo::capture
