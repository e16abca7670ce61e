#include "src/capture/name_reader.hpp"

#include "src/diagnostics/log.hpp"
#include "src/ocr/paddle/reader.hpp"

namespace tolvo::capture {

Result<std::vector<ocr::paddle::Reading>, AppError> EngineNameReader::read(const image::RgbImage& image) {
  auto engine = ocr::paddle::load_ocr_engine(slot_, resource_dir_);
  if (!engine) return Err(std::move(engine).error());
  auto readings = ocr::paddle::read_text(**engine, image);
  // Captures come seconds apart at the closest: the networks' working memory (tens of megabytes for the
  // detection of a whole region) need not sit idle in between.
  (*engine)->detection.release_working_memory();
  (*engine)->recognition.release_working_memory();
  return readings;
}

void warm_up_name_reader(ocr::paddle::OcrEngineSlot& slot, const ocr::paddle::ResourceDirResolver& resource_dir) {
  auto engine = ocr::paddle::load_ocr_engine(slot, resource_dir);
  if (engine) return;
  const std::string text = fmt_app_error(engine.error());
  diagnostics::error("tolvo_ondel_lib", "recognizer warmup failed: " + text);
  diagnostics::warn("notice", "The name reader couldn't load: " + text);
}

}  // namespace tolvo::capture
