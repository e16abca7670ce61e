// The active monitors as XRandR lists them. This is the one list of displays with ids; the shell's GDK
// monitors give work areas and scale factors but no ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/geometry.hpp"

namespace tolvo::x11 {

struct Monitor {
  // The monitor's name as an X atom: the same monitor keeps its id while the X server runs.
  std::uint32_t id = 0;
  std::string name;  // "DP-1", "screen", ...
  Rect bounds;       // root-window pixels
  bool primary = false;

  bool operator==(const Monitor&) const = default;
};

// In XRandR's order. Without XRandR the whole screen is one monitor named "screen".
Result<std::vector<Monitor>, std::string> list_monitors(Connection& connection);

}  // namespace tolvo::x11
