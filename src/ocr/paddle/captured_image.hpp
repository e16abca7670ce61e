// The hand-over from the screen capture to the name reader.
#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::ocr::paddle {

// A region capture's image, or Capture carrying the capture facility's error text.
inline Result<image::RgbaImage, AppError> take_captured_image(Result<image::RgbaImage, std::string> captured) {
  if (!captured) return Err(AppError(ErrorKind::Capture, std::move(captured).error()));
  return std::move(*captured);
}

}  // namespace tolvo::ocr::paddle
