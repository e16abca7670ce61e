#include "platform/image/resize.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvo::image {
namespace {

// The source taps of one output position: source indices [first, first + weights.size()).
struct Taps {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> taps_for_axis(std::uint32_t source, std::uint32_t target) {
  std::vector<Taps> all(target);
  const float ratio = static_cast<float>(source) / static_cast<float>(target);
  const float widen = std::max(ratio, 1.0f);
  const float support = 2.0f * widen;
  for (std::uint32_t out = 0; out < target; ++out) {
    const float centre = (static_cast<float>(out) + 0.5f) * ratio;
    const auto first = static_cast<std::int64_t>(std::max(std::floor(centre - support), 0.0f));
    const auto end = std::min(static_cast<std::int64_t>(std::ceil(centre + support)), static_cast<std::int64_t>(source));
    Taps& taps = all[out];
    taps.first = static_cast<std::uint32_t>(std::min<std::int64_t>(first, source - 1));
    float sum = 0;
    for (std::int64_t i = taps.first; i < std::max<std::int64_t>(end, taps.first + 1); ++i) {
      const float w = catmull_rom_weight((static_cast<float>(i) + 0.5f - centre) / widen);
      taps.weights.push_back(w);
      sum += w;
    }
    if (sum != 0.0f) {
      for (float& w : taps.weights) w /= sum;
    } else {
      // Cannot happen for the kernel's support, but keep the nearest pixel rather than black.
      std::fill(taps.weights.begin(), taps.weights.end(), 0.0f);
      taps.weights.front() = 1.0f;
    }
  }
  return all;
}

// Nearest byte, halves away from zero, as std::round would give, in integer steps a compiler can do for a row
// of values at once: trunc(2v) - trunc(v) is v rounded that way, exactly, since doubling a float is exact. The
// sums it gets are bytes times weights that add up to 1, so they lie far inside the int32 range.
std::uint8_t to_byte(float v) {
  const std::int32_t rounded = static_cast<std::int32_t>(v + v) - static_cast<std::int32_t>(v);
  return static_cast<std::uint8_t>(std::clamp(rounded, 0, 255));
}

}  // namespace

float catmull_rom_weight(float x) {
  const float a = std::fabs(x);
  if (a < 1.0f) return (1.5f * a - 2.5f) * a * a + 1.0f;
  if (a < 2.0f) return ((-0.5f * a + 2.5f) * a - 4.0f) * a + 2.0f;
  return 0.0f;
}

RgbImage resize_catmull_rom(const RgbImage& image, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return RgbImage(width, height);

  // Rows first, into floats, so the column pass works on unrounded values.
  const std::vector<Taps> columns = taps_for_axis(image.width, width);
  std::vector<float> rows_done(static_cast<std::size_t>(width) * image.height * 3);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.pixel(0, y);
    float* dst = rows_done.data() + static_cast<std::size_t>(y) * width * 3;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Taps& taps = columns[x];
      float r = 0, g = 0, b = 0;
      const std::uint8_t* p = src + static_cast<std::size_t>(taps.first) * 3;
      for (float w : taps.weights) {
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
        p += 3;
      }
      dst[x * 3] = r;
      dst[x * 3 + 1] = g;
      dst[x * 3 + 2] = b;
    }
  }

  const std::vector<Taps> rows = taps_for_axis(image.height, height);
  RgbImage out(width, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  // A short run of a row at a time, summed in a local array: it stays in the first-level cache, and the
  // compiler can see the bytes written do not overlap the sums, so both loops work on many values at once.
  constexpr std::size_t run = 96;
  for (std::uint32_t y = 0; y < height; ++y) {
    const Taps& taps = rows[y];
    std::uint8_t* dst = out.pixel(0, y);
    for (std::size_t start = 0; start < stride; start += run) {
      const std::size_t count = std::min(run, stride - start);
      float acc[run] = {};
      for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const float w = taps.weights[k];
        const float* src = rows_done.data() + (taps.first + k) * stride + start;
        for (std::size_t i = 0; i < count; ++i) acc[i] += w * src[i];
      }
      for (std::size_t i = 0; i < count; ++i) dst[start + i] = to_byte(acc[i]);
    }
  }
  return out;
}

}  // namespace tolvo::image
