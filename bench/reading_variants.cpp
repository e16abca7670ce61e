// The rendered-names set read in several ways in one run, so their figures compare under the same load:
// the detector's pieces read apart (each grown box alone) or joined first, and recognition inputs padded
// to the fixed widths or fed at their own width.
//   reading_variants          (READING_VARIANTS_MISSES=1 also lists the names each way misses)
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "build_config.hpp"
#include "platform/nn/model.hpp"
#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "src/ocr/paddle/split_boxes.hpp"
#include "tests/ocr/rendered_scoring.hpp"

namespace {

using namespace tolvo;
namespace paddle = ocr::paddle;

struct Variant {
  const char* name;
  bool join_pieces;
  bool padded_widths;
};

}  // namespace

int main() {
  const auto models = std::filesystem::path(std::string(build::source_dir)) / "models";
  auto loaded = paddle::load_engine_from_folder(models);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", fmt_app_error(loaded.error()).c_str());
    return 1;
  }
  const auto set = ocr::testing::rendered_name_set();
  std::printf("kernels at %s; %zu captures\n", nn::kernel_isa_name().c_str(), set.size());
  const Variant variants[] = {{"pieces read apart, padded widths", false, true},
                              {"pieces joined, padded widths", true, true},
                              {"pieces read apart, own widths", false, false},
                              {"pieces joined, own widths", true, false}};
  for (const Variant& variant : variants) {
    paddle::OcrEngine engine = **loaded;  // the networks are shared, the parameters are this copy's
    engine.recognition_params.pad_to_fixed_widths = variant.padded_widths;
    const auto started = std::chrono::steady_clock::now();
    auto figures = ocr::testing::score_rendered_set(set, [&](const image::RgbImage& capture) {
      auto boxes = paddle::detect_text_boxes(engine, capture);
      if (!boxes) return Result<std::vector<paddle::Reading>, AppError>(Err(std::move(boxes).error()));
      return paddle::read_text_boxes(engine, capture, variant.join_pieces ? paddle::join_split_boxes(*boxes) : *boxes);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!figures) {
      std::fprintf(stderr, "%s: %s\n", variant.name, figures.error().c_str());
      return 1;
    }
    std::printf("%-34s %s (%.1f s)\n", variant.name, ocr::testing::figures_summary(*figures).c_str(), seconds);
    if (std::getenv("READING_VARIANTS_MISSES")) {
      for (const auto& miss : figures->misses) std::printf("  missed: %s\n", miss.c_str());
      for (const auto& later : figures->not_first) std::printf("  not first: %s\n", later.c_str());
    }
  }
  return 0;
}
