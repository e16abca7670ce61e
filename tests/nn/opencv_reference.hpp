// OpenCV's DNN module running the detection model, as an independent second implementation.
#pragma once

#include <string>

#include <opencv2/dnn.hpp>

namespace tolvo::nn::testing {

// OpenCV 4.6 imports Clip only with its bounds as attributes; the detection model passes them as
// constant inputs, so they are moved into attributes first. An empty net when the bytes do not parse.
cv::dnn::Net opencv_net_with_clip_attributes(const std::string& model_bytes);

}  // namespace tolvo::nn::testing
