// Shortest decimal forms of floating-point numbers: the fewest digits that read back as the same value,
// always with a fraction or an exponent so the text stays a float ("1.0", "0.25", "1e-7").
#pragma once

#include <string>

namespace tolvo::json {

// For a 32-bit value: 0.1f is "0.1", not the digits of its 64-bit widening.
std::string format_f32(float value);
std::string format_f64(double value);

}  // namespace tolvo::json
