/*
 * Draws text into 8-bit three-channel images and converts such images to planar float tensors.
 * Both renderers measure the text before drawing: one centres it on a canvas of given size, the
 * other sizes the canvas to the text and then rescales it.
 */
#include "tests/nn/text_rendering.hpp"

#include <opencv2/imgproc.hpp>

namespace tolvo::nn::testing {

cv::Mat render_text(const std::string& text, cv::Size size, double font_scale) {
  cv::Mat image(size, CV_8UC3, cv::Scalar(236, 240, 244));
  int baseline = 0;
  const cv::Size extent = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, font_scale, 2, &baseline);
  // putText takes the bottom-left corner of the text, so the height is added: 20-pixel text in 100
  // rows has its baseline at row 60.
  const cv::Point origin((size.width - extent.width) / 2, (size.height + extent.height) / 2);
  cv::putText(image, text, origin, cv::FONT_HERSHEY_SIMPLEX, font_scale, cv::Scalar(20, 24, 28), 2, cv::LINE_AA);
  return image;
}

cv::Mat render_word(const std::string& text, int height) {
  int baseline = 0;
  const double scale = 1.2;
  const cv::Size extent = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 2, &baseline);
  const int margin = 6;
  // The baseline part leaves room for letters such as g that reach below the line.
  cv::Mat image(extent.height + baseline + 2 * margin, extent.width + 2 * margin, CV_8UC3, cv::Scalar(250, 250, 250));
  cv::putText(image, text, cv::Point(margin, margin + extent.height), cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(10, 10, 10), 2,
              cv::LINE_AA);
  const int width = static_cast<int>(std::lround(static_cast<double>(height) * image.cols / image.rows));
  cv::Mat scaled;
  cv::resize(image, scaled, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  return scaled;
}

Tensor image_to_tensor(const cv::Mat& rgb, std::array<float, 3> mean, std::array<float, 3> std, int stride) {
  // Rounds up by integer division: with stride 32, 33 rows become 64 and 64 stay 64.
  const int64_t h = (rgb.rows + stride - 1) / stride * stride, w = (rgb.cols + stride - 1) / stride * stride;
  Tensor t{{1, 3, h, w}, std::vector<float>(static_cast<std::size_t>(3 * h * w), 0.0f)};
  for (int y = 0; y < rgb.rows; ++y)
    for (int x = 0; x < rgb.cols; ++x) {
      const cv::Vec3b px = rgb.at<cv::Vec3b>(y, x);
      // Interleaved pixels go into one plane per channel: with h = 2 and w = 4, channel 1 at row
      // 1, column 2 lands at (1 * 2 + 1) * 4 + 2 = 14.
      for (int c = 0; c < 3; ++c) t.data[(c * h + y) * w + x] = (px[c] / 255.0f - mean[c]) / std[c];
    }
  return t;
}

}  // namespace tolvo::nn::testing
