#include "platform/json/number_format.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tolvo::json {
namespace {

// Lays out shortest digits the way common JSON writers do: plain decimals for moderate exponents,
// scientific notation otherwise.
std::string layout(std::string_view scientific, int max_plain_exponent) {
  // scientific is "-d.ddde±xx" or "-de±xx"
  std::string sign;
  if (!scientific.empty() && scientific.front() == '-') {
    sign = "-";
    scientific.remove_prefix(1);
  }
  auto e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
  int length = static_cast<int>(digits.size());
  int point = exponent + 1;  // digits before the decimal point

  if (point > 0 && point <= max_plain_exponent) {
    if (length <= point) return sign + digits + std::string(point - length, '0') + ".0";
    return sign + digits.substr(0, point) + "." + digits.substr(point);
  }
  if (point <= 0 && point > -5) return sign + "0." + std::string(-point, '0') + digits;
  std::string mantissa = length == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  return sign + mantissa + "e" + std::to_string(exponent);
}

template <class F>
std::string shortest(F value, int max_plain_exponent) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;  // 64 bytes always suffice for a shortest float
  return layout(std::string_view(buffer, end - buffer), max_plain_exponent);
}

}  // namespace

std::string format_f32(float value) { return shortest(value, 16); }
std::string format_f64(double value) { return shortest(value, 16); }

}  // namespace tolvo::json
