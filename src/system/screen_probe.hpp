// The probe's display list and screen-access check over the capture's own view of the screen, so the
// status report and the capture name displays alike.
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "src/capture/screen_source.hpp"
#include "src/system/probe.hpp"

namespace tolvo::system {

// Every active display in the facility's order; the first one that cannot be read fails the whole list.
Result<std::vector<DisplayInfo>, std::string> list_displays(capture::ScreenSource& screen);

// Allowed by the preflight, and one pixel of the first display can really be read. No display is no access.
bool test_capture_works(capture::ScreenAccess& access, capture::ScreenSource& screen);

}  // namespace tolvo::system
