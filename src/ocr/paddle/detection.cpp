/*
 * Turns a captured image into boxes around its text. The capture is enlarged if needed, padded and
 * run through the network; the resulting map is thresholded into a mask, whose outer contours
 * become upright boxes. Contours come from the mask, but each box is scored on the original
 * probabilities. Work on the map uses enlarged pixels, and `contour_to_box` divides by the same
 * scale to return to capture pixels, so one scale must serve the whole run.
 */
#include "src/ocr/paddle/detection.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/geometry.hpp"
#include "platform/image/resize.hpp"
#include "src/ocr/paddle/rounding.hpp"
#include "src/ocr/paddle/tensor.hpp"

namespace tolvo::ocr::paddle {
namespace {

struct Bounds {
  float min_x, max_x, min_y, max_y;
};

Bounds bounds_of(const image::RotatedRect& rect) {
  // Starting from a real corner needs no artificial extremes and works for negative coordinates
  // too.
  Bounds b{rect.corners[0].x, rect.corners[0].x, rect.corners[0].y, rect.corners[0].y};
  for (const image::PointF& p : rect.corners) {
    b.min_x = std::min(b.min_x, p.x);
    b.max_x = std::max(b.max_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

// Raised to at least 0, then lowered to at most `limit`.
std::int64_t clamp_index(float value, std::uint32_t limit) {
  // Limited while still a float, because converting a float outside the integer's range is
  // undefined. `limit` itself may be returned, as the callers use it as an exclusive end.
  const float clamped = std::min(std::max(value, 0.0f), static_cast<float>(limit));
  return static_cast<std::int64_t>(clamped);
}

// The plain mean over the bounds' cells, without a polygon mask; an empty range scores 0.
float mean_over(const ProbabilityMap& map, const Bounds& b) {
  // Rounding outward takes in partly covered cells, and the ends are exclusive: bounds from 2.3 to
  // 4.6 give 2 and 5, so columns 2, 3 and 4 are read.
  const std::int64_t x0 = clamp_index(std::floor(b.min_x), map.width);
  const std::int64_t x1 = clamp_index(std::ceil(b.max_x), map.width);
  const std::int64_t y0 = clamp_index(std::floor(b.min_y), map.height);
  const std::int64_t y1 = clamp_index(std::ceil(b.max_y), map.height);
  // Also keeps the division below from dividing by zero when the bounds are flat or lie outside
  // the map.
  if (x1 <= x0 || y1 <= y0) return 0.0f;
  float sum = 0.0f;
  for (std::int64_t y = y0; y < y1; ++y)
    for (std::int64_t x = x0; x < x1; ++x) sum += map.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

}  // namespace

image::BinaryMask binarize_map(const ProbabilityMap& map, float threshold) {
  image::BinaryMask mask{map.width, map.height, std::vector<std::uint8_t>(map.values.size())};
  std::transform(map.values.begin(), map.values.end(), mask.cells.begin(),
                 [threshold](float v) { return static_cast<std::uint8_t>(v > threshold ? 1 : 0); });
  return mask;
}

std::optional<TextBox> contour_to_box(const image::Contour& contour, const ProbabilityMap& map, float scale,
                                      std::uint32_t capture_width, std::uint32_t capture_height,
                                      const DetectionParams& params) {
  std::vector<image::PointF> points;
  points.reserve(contour.size());
  for (const image::PixelPoint& p : contour) points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  // The rectangle needs at least one point, so an empty contour is dropped here.
  if (points.empty()) return std::nullopt;
  // Only the upright extent of the rotated rectangle is used from here on, so a slanted line gets
  // a box larger than the rectangle itself.
  const Bounds b = bounds_of(image::min_area_rect(image::convex_hull(std::move(points))));

  // Scored before the box grows, so the mean covers the detected core and not the margin added
  // later.
  if (mean_over(map, b) < params.box_threshold) return std::nullopt;
  const float w = b.max_x - b.min_x, h = b.max_y - b.min_y;
  // A contour one pixel wide or high has no area. A threshold of 0 would let it through the score
  // test, and a single point would then make the divisor `w + h` zero.
  if (!(w > 0.0f) || !(h > 0.0f)) return std::nullopt;

  // Grow the box back to the whole text: the network's map covers a shrunk core of each line.
  const float d = (w * h * params.unclip_ratio) / ((w + h) * 2.0f);
  // The margin is area times ratio over perimeter. A core of 100 by 25 with ratio 2 gives 5000 /
  // 250 = 20; if it spans x 50 to 150 at scale 2, left is (50 - 20) / 2 = 15 and right is (150 +
  // 20) / 2 = 85, so the width is 70.
  const auto left = round_saturating<std::int32_t>(std::max((b.min_x - d) / scale, 0.0f));
  const auto top = round_saturating<std::int32_t>(std::max((b.min_y - d) / scale, 0.0f));
  // Left and top are held at 0, right and bottom at the capture's size, which keeps the box inside
  // the image. The 64-bit type holds both the signed edge and the unsigned limit.
  const std::int64_t right = std::min<std::int64_t>(round_saturating<std::int32_t>((b.max_x + d) / scale), capture_width);
  const std::int64_t bottom = std::min<std::int64_t>(round_saturating<std::int32_t>((b.max_y + d) / scale), capture_height);
  // An edge pair that crosses after limiting gives 0 instead of a negative size, which the
  // unsigned result could not hold.
  const std::int64_t width = std::max<std::int64_t>(right - left, 0);
  const std::int64_t height = std::max<std::int64_t>(bottom - top, 0);
  // The minimum applies to the grown box in capture pixels, not to the core on the map.
  if (width < params.min_box_size || height < params.min_box_size) return std::nullopt;
  return TextBox{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(height)};
}

std::vector<TextBox> extract_text_boxes(const std::vector<image::Contour>& contours, const ProbabilityMap& map,
                                        float scale, std::uint32_t capture_width, std::uint32_t capture_height,
                                        const DetectionParams& params) {
  std::vector<TextBox> boxes;
  for (const image::Contour& contour : contours) {
    // Rejected contours leave no gap, so a box's index need not match its contour's.
    if (auto box = contour_to_box(contour, map, scale, capture_width, capture_height, params)) boxes.push_back(*box);
  }
  return boxes;
}

Result<std::vector<TextBox>, AppError> detect_text_boxes(const OcrEngine& engine, const image::RgbImage& capture) {
  const DetectionParams& params = engine.detection_params;
  // An empty capture is a success with no boxes, and the network is not run.
  if (capture.width == 0 || capture.height == 0) return std::vector<TextBox>{};

  const float scale = detection_scale({capture.width, capture.height}, params);
  // Declared outside the branch because `input` may refer to it until the tensor is built. Without
  // enlargement `input` refers to the capture itself and nothing is copied.
  image::RgbImage enlarged;
  if (scale > 1.0f) {
    const ImageSize size = scaled_size({capture.width, capture.height}, scale);
    enlarged = image::resize_catmull_rom(capture, size.width, size.height);
  }
  const image::RgbImage& input = scale > 1.0f ? enlarged : capture;
  // Padding is never subtracted later: `contour_to_box` only divides by the scale, so the image
  // has to start at the padded area's top-left corner.
  const ImageSize padded = padded_size({input.width, input.height}, params.stride);
  std::vector<nn::Tensor> inputs;  // the tensor moves in: it is megabytes, not to be copied
  inputs.push_back(image_to_tensor(input, padded, detection_normalisation, params.swap_red_blue));

  auto outputs = engine.detection.run(inputs);
  if (!outputs) return Err(AppError(ErrorKind::Recognition, std::move(outputs).error()));
  const AppError unexpected(ErrorKind::Recognition, "unexpected detection output");
  if (outputs->empty()) return Err(unexpected);
  const nn::Tensor& out = outputs->front();
  // Expects four dimensions with height and width last; only the first plane is read. Negative
  // sizes must be refused before the casts below, which would turn them into huge unsigned
  // numbers.
  if (out.shape.size() != 4 || out.shape[0] < 1 || out.shape[1] < 1 || out.shape[2] < 0 || out.shape[3] < 0)
    return Err(unexpected);
  const auto map_height = static_cast<std::size_t>(out.shape[2]), map_width = static_cast<std::size_t>(out.shape[3]);
  // The span below covers height times width values, so shorter data would be read past its end.
  // Extra data, such as further planes, is accepted and ignored.
  if (out.data.size() < map_height * map_width) return Err(unexpected);

  // The map only views the network's output, so `outputs` must stay alive until the boxes are
  // extracted.
  const ProbabilityMap map{static_cast<std::uint32_t>(map_width), static_cast<std::uint32_t>(map_height),
                           std::span<const float>(out.data.data(), map_height * map_width)};
  const std::vector<image::Contour> contours = image::find_outer_contours(binarize_map(map, params.binary_threshold));
  return extract_text_boxes(contours, map, scale, capture.width, capture.height, params);
}

}  // namespace tolvo::ocr::paddle
