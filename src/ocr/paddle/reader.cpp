/*
 * Detects boxes, joins split ones and recognises the result, using the crop padding as the joining
 * margin so that boxes on one line whose padded crops would overlap are read as one.
 */
#include "src/ocr/paddle/reader.hpp"

#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/split_boxes.hpp"

namespace tolvo::ocr::paddle {

Result<std::vector<Reading>, AppError> read_text(const OcrEngine& engine, const image::RgbImage& capture) {
  auto boxes = detect_text_boxes(engine, capture);
  if (!boxes) return Err(std::move(boxes).error());
  return read_text_boxes(engine, capture, join_split_boxes(std::move(*boxes), engine.recognition_params.crop_padding));
}

}  // namespace tolvo::ocr::paddle
