// Reading the text in a captured image: the shared engine, text detection and recognition.
#pragma once

#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"

namespace tolvo::capture {

class NameReader {
 public:
  virtual ~NameReader() = default;
  // The readings (text and box in image pixels) in box order, or ModelMissing / Recognition.
  virtual Result<std::vector<ocr::paddle::Reading>, AppError> read(const image::RgbImage& image) = 0;
};

// Loads the engine into the slot on first use (a failed load is tried again next time).
class EngineNameReader final : public NameReader {
 public:
  EngineNameReader(ocr::paddle::OcrEngineSlot& slot, ocr::paddle::ResourceDirResolver resource_dir)
      : slot_(slot), resource_dir_(std::move(resource_dir)) {}

  Result<std::vector<ocr::paddle::Reading>, AppError> read(const image::RgbImage& image) override;

 private:
  ocr::paddle::OcrEngineSlot& slot_;
  ocr::paddle::ResourceDirResolver resource_dir_;
};

// The start-up load of the engine. A failure is logged (an error and a notice for the user) and left for
// the next capture to try again.
void warm_up_name_reader(ocr::paddle::OcrEngineSlot& slot, const ocr::paddle::ResourceDirResolver& resource_dir);

}  // namespace tolvo::capture
