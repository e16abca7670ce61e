// Text detection: from a captured image to the boxes of its text, through the detection network's
// per-pixel text probability map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/contours.hpp"
#include "platform/image/image.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/engine.hpp"

namespace tolvo::ocr::paddle {

// In pixels of the captured image, origin at its top-left corner; always inside the image.
struct TextBox {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const TextBox&) const = default;
};

// One plane of the network output, in padded-input pixels; values row after row.
struct ProbabilityMap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const float> values;
  float at(std::uint32_t x, std::uint32_t y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// Foreground where the probability is strictly above the threshold.
image::BinaryMask binarize_map(const ProbabilityMap& map, float threshold);

// The box of one contour in capture pixels, or nothing when it scores too low or comes out too small.
// `scale` is the factor the capture was enlarged by; capture_width and capture_height bound the box.
std::optional<TextBox> contour_to_box(const image::Contour& contour, const ProbabilityMap& map, float scale,
                                      std::uint32_t capture_width, std::uint32_t capture_height,
                                      const DetectionParams& params);

// The accepted boxes, in contour order.
std::vector<TextBox> extract_text_boxes(const std::vector<image::Contour>& contours, const ProbabilityMap& map,
                                        float scale, std::uint32_t capture_width, std::uint32_t capture_height,
                                        const DetectionParams& params);

// Fails only with Recognition: the network's error text, or "unexpected detection output".
Result<std::vector<TextBox>, AppError> detect_text_boxes(const OcrEngine& engine, const image::RgbImage& capture);

}  // namespace tolvo::ocr::paddle
