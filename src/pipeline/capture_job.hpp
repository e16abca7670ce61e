// One accepted capture press, consumed by the job that runs it.
#pragma once

#include <cstdint>

namespace tolvo::pipeline {

struct CaptureJob {
  // Pointer at the press, in global display points.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint64_t ticket = 0;
  // The game was the front-most application at the press.
  bool in_roblox = false;
};

}  // namespace tolvo::pipeline
