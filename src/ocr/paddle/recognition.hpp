// Text recognition: each detected box is cropped from the capture, scaled to the network's height, run
// through the recognition network and decoded greedily (CTC), keeping only username characters and "@".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "platform/nn/tensor.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"

namespace tolvo::ocr::paddle {

struct Reading {
  // At least one character, each an ASCII letter, digit, "_" or "@".
  std::string text;
  TextBox box;
  bool operator==(const Reading&) const = default;
};

// Columns x0 … x1 − 1 and rows y0 … y1 − 1 of the capture.
struct CropRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const CropRect&) const = default;
};

// The box grown by the padding on every side and cut to the capture; nothing when no area is left.
std::optional<CropRect> crop_rect_for_box(const TextBox& box, std::uint32_t capture_width, std::uint32_t capture_height,
                                          std::uint32_t padding);

// The recognition network's input for one box: its padded crop resized to the network's height, in a
// tensor of the width recognition_tensor_width gives; nothing when the box leaves no area in the capture.
std::optional<nn::Tensor> recognition_input_tensor(const RecognitionParams& params, const image::RgbImage& capture,
                                                   const TextBox& box);

struct CtcText {
  std::string text;
  float score_sum = 0;
  std::uint32_t count = 0;
};

// Greedy CTC over scores[t * classes + k]: per step the best allowed class (the first on a tie, never
// not-a-number); a class is emitted when it differs from the previous step's and is not the blank.
CtcText decode_ctc_greedy(std::span<const float> scores, std::size_t steps, std::size_t classes,
                          const std::vector<std::string>& charset, const std::vector<bool>& allowed);

// The decoded text when it is worth a reading: not empty, its mean emitted score at least `min_score`, and
// not only white space.
std::optional<std::string> accept_decoded_text(CtcText decoded, float min_score);

// Readings in box order. A box that yields no confident text is skipped; a network failure or an output of
// the wrong form fails the whole read with Recognition.
Result<std::vector<Reading>, AppError> read_text_boxes(const OcrEngine& engine, const image::RgbImage& capture,
                                                       const std::vector<TextBox>& boxes);

}  // namespace tolvo::ocr::paddle
