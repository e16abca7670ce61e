/*
 * Works out the sizes of the network inputs and writes image bytes into normalised planar tensors.
 * The size functions are pure arithmetic; image_to_tensor then takes the chosen size and leaves
 * zeros where the image does not reach.
 */
#include "src/ocr/paddle/tensor.hpp"

#include <algorithm>
#include <array>

#include "src/ocr/paddle/rounding.hpp"

namespace tolvo::ocr::paddle {

float detection_scale(ImageSize image, const DetectionParams& params) {
  const float longer = static_cast<float>(std::max(image.width, image.height));
  // A longer side of 300 gives 3.2, 1920 gives 0.5 raised to 1, and 100 gives 9.6 cut to 4.
  return std::clamp(static_cast<float>(params.limit_side) / longer, 1.0f, params.max_scale);
}

ImageSize scaled_size(ImageSize image, float scale) {
  return {round_saturating<std::uint32_t>(static_cast<float>(image.width) * scale),
          round_saturating<std::uint32_t>(static_cast<float>(image.height) * scale)};
}

ImageSize padded_size(ImageSize image, std::uint32_t stride) {
  const auto up = [stride](std::uint32_t side) {
    // Side 33 with stride 32 becomes 64 / 32 × 32 = 64, and 32 stays 32; the 64-bit sum cannot
    // wrap.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(side) + stride - 1) / stride * stride);
  };
  return {up(image.width), up(image.height)};
}

std::uint32_t recognition_input_width(ImageSize crop, const RecognitionParams& params) {
  // The crop's height must not be 0. A 100 × 25 crop has ratio 4 and becomes 48 × 4 = 192 wide.
  const float ratio = static_cast<float>(crop.width) / static_cast<float>(crop.height);
  const auto width = round_saturating<std::uint32_t>(static_cast<float>(params.height) * ratio);
  return std::clamp(width, params.min_width, params.max_width);
}

std::uint32_t recognition_tensor_width(std::uint32_t input_width, const RecognitionParams& params) {
  if (!params.pad_to_fixed_widths) return input_width;
  for (const std::uint32_t width : recognition_tensor_widths)
    if (width >= input_width && width <= params.max_width) return width;
  // Reached when no listed width fits: with max_width 300, an input of 280 skips 320 and gets 300.
  return std::max(input_width, params.max_width);
}

nn::Tensor image_to_tensor(const image::RgbImage& image, ImageSize tensor_size, const Normalisation& normalisation,
                           bool swap_red_blue) {
  const std::size_t plane = static_cast<std::size_t>(tensor_size.width) * tensor_size.height;
  nn::Tensor tensor{{1, 3, tensor_size.height, tensor_size.width}, std::vector<float>(plane * 3, 0.0f)};
  const std::uint32_t width = std::min(image.width, tensor_size.width);
  const std::uint32_t height = std::min(image.height, tensor_size.height);
  for (int c = 0; c < 3; ++c) {
    // Swapping exchanges channels 0 and 2 and leaves 1 in place.
    const int byte = swap_red_blue ? 2 - c : c;
    const float mean = normalisation.mean[c], std = normalisation.std[c];
    // A byte has 256 values: each is normalised once, with the same arithmetic, instead of once per pixel.
    std::array<float, 256> normalised;
    for (int value = 0; value < 256; ++value) normalised[value] = (static_cast<float>(value) / 255.0f - mean) / std;
    float* out = tensor.data.data() + plane * c;
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint8_t* src = image.pixel(0, y) + byte;
      // Rows advance by the tensor's width, not the image's, so the padding on the right stays
      // untouched.
      float* row = out + static_cast<std::size_t>(y) * tensor_size.width;
      for (std::uint32_t x = 0; x < width; ++x) row[x] = normalised[src[x * 3]];
    }
  }
  return tensor;
}

}  // namespace tolvo::ocr::paddle
