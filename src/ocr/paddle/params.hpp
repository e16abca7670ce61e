// The fixed parameters of the name reader's two networks; no setting changes them.
#pragma once

#include <cstdint>

namespace tolvo::ocr::paddle {

struct DetectionParams {
  // Target length of the longer image side.
  std::uint32_t limit_side = 960;
  // Largest enlargement factor; images are never shrunk.
  float max_scale = 4.0f;
  // The network input's sides are padded to multiples of this.
  std::uint32_t stride = 32;
  // Probability above which a map pixel counts as text.
  float binary_threshold = 0.3f;
  // Smallest mean probability of an accepted box.
  float box_threshold = 0.5f;
  float unclip_ratio = 1.8f;
  // Smallest accepted box side, in capture pixels.
  std::uint32_t min_box_size = 3;
  bool swap_red_blue = false;
};

struct RecognitionParams {
  std::uint32_t height = 48;
  std::uint32_t min_width = 16;
  std::uint32_t max_width = 960;
  // Pixels added on every side of a box before cropping.
  std::uint32_t crop_padding = 2;
  // Smallest mean score of a kept text.
  float min_score = 0.5f;
  bool swap_red_blue = false;
  // Pad each input on the right to the next of the fixed widths below instead of feeding it at its own
  // width: fewer compiled networks, but it reads a little worse (bench/reading_variants), so it is off.
  bool pad_to_fixed_widths = false;
};

// The widths recognition tensors are padded to, ascending; the last is the largest input width.
inline constexpr std::uint32_t recognition_tensor_widths[] = {64, 128, 192, 256, 320, 416, 544, 704, 960};

}  // namespace tolvo::ocr::paddle
