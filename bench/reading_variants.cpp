// The rendered-names set read in several ways in one run, so their figures compare under the same load:
// the detector's pieces read apart (each grown box alone), joined when the boxes overlap, or joined when
// their recognition crops overlap (the reader's way), and recognition inputs padded to the fixed widths or
// fed at their own width.
//   reading_variants [TEXT]   only the ways whose name contains TEXT
//                             (READING_VARIANTS_MISSES=1 also lists the names each way misses)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

enum class Pieces { apart, boxes_overlap, crops_overlap };

struct Variant {
  const char* name;
  Pieces pieces;
  bool padded_widths;
};

std::vector<paddle::TextBox> pieces_joined(const std::vector<paddle::TextBox>& boxes, Pieces pieces,
                                           std::uint32_t crop_padding) {
  switch (pieces) {
    case Pieces::apart: return boxes;
    case Pieces::boxes_overlap: return paddle::join_split_boxes(boxes);
    case Pieces::crops_overlap: return paddle::join_split_boxes(boxes, crop_padding);
  }
  return boxes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const auto models = std::filesystem::path(std::string(build::source_dir)) / "models";
  auto loaded = paddle::load_engine_from_folder(models);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", fmt_app_error(loaded.error()).c_str());
    return 1;
  }
  for (const std::string& font : ocr::testing::rendered_set_fonts()) {
    if (auto installed = ocr::testing::face_installed(font); !installed) {
      std::fprintf(stderr, "%s\n", installed.error().c_str());
      return 1;
    }
  }
  const auto set = ocr::testing::rendered_name_set();
  std::printf("kernels at %s; %zu captures\n", nn::kernel_isa_name().c_str(), set.size());
  const Variant variants[] = {{"pieces read apart, padded widths", Pieces::apart, true},
                              {"boxes joined, padded widths", Pieces::boxes_overlap, true},
                              {"crops joined, padded widths", Pieces::crops_overlap, true},
                              {"pieces read apart, own widths", Pieces::apart, false},
                              {"boxes joined, own widths", Pieces::boxes_overlap, false},
                              {"crops joined, own widths", Pieces::crops_overlap, false}};
  for (const Variant& variant : variants) {
    if (std::string(variant.name).find(only) == std::string::npos) continue;
    paddle::OcrEngine engine = **loaded;  // the networks are shared, the parameters are this copy's
    engine.recognition_params.pad_to_fixed_widths = variant.padded_widths;
    const auto started = std::chrono::steady_clock::now();
    auto figures = ocr::testing::score_rendered_set(set, [&](const image::RgbImage& capture) {
      auto boxes = paddle::detect_text_boxes(engine, capture);
      if (!boxes) return Result<std::vector<paddle::Reading>, AppError>(Err(std::move(boxes).error()));
      return paddle::read_text_boxes(engine, capture,
                                     pieces_joined(*boxes, variant.pieces, engine.recognition_params.crop_padding));
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!figures) {
      std::fprintf(stderr, "%s: %s\n", variant.name, figures.error().c_str());
      return 1;
    }
    std::printf("%-34s %s (%.1f s)\n", variant.name, ocr::testing::figures_summary(*figures).c_str(), seconds);
    std::fflush(stdout);
    if (std::getenv("READING_VARIANTS_MISSES")) {
      for (const auto& miss : figures->misses) std::printf("  missed: %s\n", miss.c_str());
      for (const auto& later : figures->not_first) std::printf("  not first: %s\n", later.c_str());
    }
  }
  return 0;
}
