// Test images: words drawn with OpenCV, and the network input tensors made from them.
#pragma once

#include <array>
#include <string>

#include <opencv2/core.hpp>

#include "platform/nn/tensor.hpp"

namespace tolvo::nn::testing {

// Dark text on a light background, RGB, the given size; the text is centred.
cv::Mat render_text(const std::string& text, cv::Size size, double font_scale);
// Just the text with a small margin, scaled to `height` pixels tall, RGB.
cv::Mat render_word(const std::string& text, int height);
// [1, 3, H', W'] with H', W' padded up to multiples of `stride` with zeros; (v / 255 - mean) / std.
Tensor image_to_tensor(const cv::Mat& rgb, std::array<float, 3> mean, std::array<float, 3> std, int stride);

}  // namespace tolvo::nn::testing
