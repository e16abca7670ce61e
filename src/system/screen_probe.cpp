/*
 * Answers the probe's display and access questions by asking the capture's screen source directly.
 */
#include "src/system/screen_probe.hpp"

namespace tolvo::system {

Result<std::vector<DisplayInfo>, std::string> list_displays(capture::ScreenSource& screen) {
  auto ids = screen.display_ids();
  if (!ids) return Err(std::move(ids).error());
  std::vector<DisplayInfo> displays;
  for (std::uint32_t id : *ids) {
    auto info = screen.display_info(id);
    if (!info) return Err("display " + std::to_string(id) + " cannot be read");
    displays.push_back(*info);
  }
  return displays;
}

bool test_capture_works(capture::ScreenAccess& access, capture::ScreenSource& screen) {
  // Asked first, so that no capture is tried while the preflight refuses.
  if (!access.preflight()) return false;
  auto ids = screen.display_ids();
  if (!ids || ids->empty()) return false;
  // Only success counts; the captured pixel itself is discarded.
  return screen.capture_region(ids->front(), 0, 0, 1, 1).ok();
}

}  // namespace tolvo::system
