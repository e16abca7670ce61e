// Rounding half away from zero into integers, saturating at the type's bounds; not-a-number gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tolvo::ocr::paddle {

template <class Int>
Int round_saturating(float value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(static_cast<double>(value));
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

}  // namespace tolvo::ocr::paddle
