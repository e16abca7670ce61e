/*
 * Turns boxes found in a capture into text readings. For each box, read_text_boxes has
 * recognition_input_tensor cut out, resize and normalise the crop, runs the network on it, decodes
 * the per-step class scores with decode_ctc_greedy and lets accept_decoded_text drop weak results.
 * The charset and mask come from the engine and must be indexed by the network's class numbers.
 * Boxes run one at a time, and an error returns at once, so readings already gathered are
 * discarded.
 */
#include "src/ocr/paddle/recognition.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/unicode.hpp"
#include "platform/image/resize.hpp"
#include "src/ocr/paddle/tensor.hpp"

namespace tolvo::ocr::paddle {
namespace {

constexpr std::int64_t i32_max = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::optional<std::string> accept_decoded_text(CtcText decoded, float min_score) {
  if (decoded.text.empty() || decoded.count == 0) return std::nullopt;
  // The negated comparison also rejects a not-a-number mean. Scores 0.9 and 0.3 average 0.6 and
  // pass a minimum of 0.5.
  if (!(decoded.score_sum / static_cast<float>(decoded.count) >= min_score)) return std::nullopt;
  if (unicode::trim_white_space(unicode::decode_utf8(decoded.text)).empty()) return std::nullopt;
  return std::move(decoded.text);
}

std::optional<CropRect> crop_rect_for_box(const TextBox& box, std::uint32_t capture_width, std::uint32_t capture_height,
                                          std::uint32_t padding) {
  // Signed 64-bit arithmetic lets x − p go below 0 before it is clamped, and the far edge is
  // capped before the padding is added. With x 1, width 10 and padding 2 in a capture 100 wide, x0
  // is 0 and x1 is 13.
  const std::int64_t p = padding;
  const std::int64_t x0 = std::max<std::int64_t>(box.x - p, 0);
  const std::int64_t y0 = std::max<std::int64_t>(box.y - p, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{box.x} + box.width, i32_max) + p;
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{box.y} + box.height, i32_max) + p;
  const std::int64_t x1 = std::min<std::int64_t>(std::max<std::int64_t>(right, 0), capture_width);
  const std::int64_t y1 = std::min<std::int64_t>(std::max<std::int64_t>(bottom, 0), capture_height);
  // A box that starts past the capture's edge ends with x1 at or before x0.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return CropRect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1),
                  static_cast<std::uint32_t>(y1)};
}

std::optional<nn::Tensor> recognition_input_tensor(const RecognitionParams& params, const image::RgbImage& capture,
                                                   const TextBox& box) {
  const auto rect = crop_rect_for_box(box, capture.width, capture.height, params.crop_padding);
  if (!rect) return std::nullopt;
  const image::RgbImage crop = image::crop(capture, rect->x0, rect->y0, rect->x1, rect->y1);
  const std::uint32_t width = recognition_input_width({crop.width, crop.height}, params);
  const image::RgbImage resized = image::resize_catmull_rom(crop, width, params.height);
  const ImageSize tensor_size{recognition_tensor_width(resized.width, params), resized.height};
  return image_to_tensor(resized, tensor_size, recognition_normalisation, params.swap_red_blue);
}

CtcText decode_ctc_greedy(std::span<const float> scores, std::size_t steps, std::size_t classes,
                          const std::vector<std::string>& charset, const std::vector<bool>& allowed) {
  CtcText out;
  std::optional<std::size_t> previous;
  const std::size_t considered = std::min(classes, allowed.size());
  for (std::size_t t = 0; t < steps; ++t) {
    const float* row = scores.data() + t * classes;
    // Starting at the blank means that a step whose scores are all not-a-number emits nothing.
    std::size_t best = 0;
    float best_score = std::numeric_limits<float>::lowest();
    for (std::size_t k = 0; k < considered; ++k) {
      if (allowed[k] && row[k] > best_score) {
        best = k;
        best_score = row[k];
      }
    }
    // previous is empty at the first step, so that step can emit. Best classes 5, 5, 0, 5 emit
    // class 5 twice: the repeat is merged, while the blank in between resets previous. Only the
    // first step of a run adds its score.
    if (best != previous && best != 0 && best < charset.size() && !charset[best].empty()) {
      out.text += charset[best];
      out.score_sum += best_score;
      ++out.count;
    }
    previous = best;
  }
  return out;
}

Result<std::vector<Reading>, AppError> read_text_boxes(const OcrEngine& engine, const image::RgbImage& capture,
                                                       const std::vector<TextBox>& boxes) {
  const RecognitionParams& params = engine.recognition_params;
  std::vector<Reading> readings;
  for (const TextBox& box : boxes) {
    std::optional<nn::Tensor> tensor = recognition_input_tensor(params, capture, box);
    if (!tensor) continue;
    std::vector<nn::Tensor> inputs;
    inputs.push_back(std::move(*tensor));

    auto outputs = engine.recognition.run(inputs);
    if (!outputs) return Err(AppError(ErrorKind::Recognition, std::move(outputs).error()));
    const AppError unexpected(ErrorKind::Recognition, "unexpected recognition output");
    if (outputs->empty()) return Err(unexpected);
    const nn::Tensor& out = outputs->front();
    if (out.shape.size() != 3 || out.shape[0] < 1 || out.shape[1] < 0 || out.shape[2] < 0) return Err(unexpected);
    const auto steps = static_cast<std::size_t>(out.shape[1]), classes = static_cast<std::size_t>(out.shape[2]);
    // decode_ctc_greedy reads steps × classes floats through a raw pointer, so the data must be
    // known to be long enough before it is called.
    if (out.data.size() < steps * classes) return Err(unexpected);
    if (classes != engine.charset.size()) continue;

    const CtcText decoded = decode_ctc_greedy(out.data, steps, classes, engine.charset, engine.allowed);
    if (auto text = accept_decoded_text(decoded, params.min_score)) readings.push_back({std::move(*text), box});
  }
  return readings;
}

}  // namespace tolvo::ocr::paddle
