// Reading the text of a captured image: detection, the joining of boxes the detector split, recognition.
#pragma once

#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"

namespace tolvo::ocr::paddle {

// The readings in box order; fails only with Recognition.
Result<std::vector<Reading>, AppError> read_text(const OcrEngine& engine, const image::RgbImage& capture);

}  // namespace tolvo::ocr::paddle
