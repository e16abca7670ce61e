// Turning images into network inputs: the detection scale and padding arithmetic, the recognition input
// width, and the normalised planar tensor both networks take.
#pragma once

#include <array>
#include <cstdint>

#include "platform/image/image.hpp"
#include "platform/nn/tensor.hpp"
#include "src/ocr/paddle/params.hpp"

namespace tolvo::ocr::paddle {

struct Normalisation {
  std::array<float, 3> mean;
  std::array<float, 3> std;
};
inline constexpr Normalisation detection_normalisation{{0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}};
inline constexpr Normalisation recognition_normalisation{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

// Enlarges towards the target longer side, at most by the largest factor; never shrinks.
float detection_scale(ImageSize image, const DetectionParams& params);
// The image's size times the scale, each side rounded half away from zero.
ImageSize scaled_size(ImageSize image, float scale);
// Each side raised to the next multiple of the stride (which must not be 0).
ImageSize padded_size(ImageSize image, std::uint32_t stride);

// The width a crop is resized to at the network's height, keeping its aspect ratio within the limits.
std::uint32_t recognition_input_width(ImageSize crop, const RecognitionParams& params);

// The recognition tensor's width for a resized crop: its own width, or with `pad_to_fixed_widths` the next
// of a few fixed widths (the crop at its left, zeros after it). Never below the crop's own width.
std::uint32_t recognition_tensor_width(std::uint32_t input_width, const RecognitionParams& params);

// Shape [1, 3, tensor height, tensor width]; the image fills the top-left corner and the rest stays 0.0
// (not the normalised value of black). Each value is (byte ÷ 255 − mean) ÷ std for its channel.
nn::Tensor image_to_tensor(const image::RgbImage& image, ImageSize tensor_size, const Normalisation& normalisation,
                           bool swap_red_blue);

}  // namespace tolvo::ocr::paddle
