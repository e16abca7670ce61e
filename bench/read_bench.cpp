// The name reader on a 300 by 100 capture holding three name tags, with the models already loaded; and the
// model loading itself. Run on two cores: taskset -c 0,1 build/bench/bench/read_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "build_config.hpp"
#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/reader.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "src/ocr/username.hpp"
#include "tests/ocr/name_tags.hpp"

namespace {

using namespace tolvo;
namespace paddle = ocr::paddle;

std::filesystem::path models_folder() { return std::filesystem::path(std::string(build::source_dir)) / "models"; }

// Loads the models on the first call and hands out the same engine afterwards, so the reading
// benchmarks share one. A failed load ends the process, since none of them can run without it.
const paddle::OcrEngine& engine() {
  static const std::shared_ptr<const paddle::OcrEngine> loaded = [] {
    auto result = paddle::load_engine_from_folder(models_folder());
    if (!result) {
      std::fprintf(stderr, "%s\n", fmt_app_error(result.error()).c_str());
      std::exit(1);
    }
    return *result;
  }();
  return *loaded;
}

// The names, fonts and positions are fixed, so the benchmarks that use this picture can be
// compared with each other.
image::RgbImage three_names() {
  const std::vector<ocr::testing::NameTag> tags{{"Player_One", "DejaVu Sans Bold", 20, 14, 4},
                                                {"xXSniperXx42", "Liberation Sans Bold", 22, 120, 34},
                                                {"cool_dude7", "Nimbus Sans Bold", 18, 40, 70}};
  return ocr::testing::render_capture(300, 100, tags, ocr::testing::Background::busy, 7);
}

// Loads from the folder on each iteration instead of going through engine(), whose kept copy would
// leave nothing to measure.
void BM_LoadEngine(benchmark::State& state) {
  for (auto _ : state) {
    auto result = paddle::load_engine_from_folder(models_folder());
    if (!result) state.SkipWithError(fmt_app_error(result.error()).c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_LoadEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DetectBoxes(benchmark::State& state) {
  // Rendered before the loop, so drawing the picture is not part of the time.
  const image::RgbImage capture = three_names();
  for (auto _ : state) benchmark::DoNotOptimize(paddle::detect_text_boxes(engine(), capture));
}
// Wall-clock time is measured because the library's default, the main thread's processor time,
// leaves out work done on other threads.
BENCHMARK(BM_DetectBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBoxes(benchmark::State& state) {
  const image::RgbImage capture = three_names();
  // Detection runs once, outside the timed loop, which leaves recognition alone to be measured.
  // The boxes are read as found, without joining split ones.
  const auto boxes = paddle::detect_text_boxes(engine(), capture);
  if (!boxes) return state.SkipWithError(fmt_app_error(boxes.error()).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(paddle::read_text_boxes(engine(), capture, *boxes));
  // Recognition time depends on how much there is to read, so the box count is reported beside it.
  state.counters["boxes"] = static_cast<double>(boxes->size());
}
BENCHMARK(BM_ReadBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Detection, recognition and candidates: what a capture spends between grabbing the screen and matching.
void BM_ReadThreeNames(benchmark::State& state) {
  const image::RgbImage capture = three_names();
  std::size_t readings = 0;
  for (auto _ : state) {
    auto read = paddle::read_text(engine(), capture);
    readings = read->size();
    // The point 150, 50 is the centre of the 300 by 100 capture, standing in for the pointer.
    benchmark::DoNotOptimize(ocr::collect_candidates(*read, 150, 50, capture.width, capture.height));
  }
  state.counters["readings"] = static_cast<double>(readings);
}
// Runs five times and prints only the aggregates, such as mean, median and deviation, not the
// single runs.
BENCHMARK(BM_ReadThreeNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// As above, but every capture holds other names, so the recognition network meets input widths it has not
// seen before, as real captures do.
void BM_ReadChangingNames(benchmark::State& state) {
  // A fixed seed gives the same random sequence on every run, so two runs can be compared.
  std::mt19937 rng(11);
  const std::vector<std::string> fonts{"DejaVu Sans Bold", "Liberation Sans Bold", "Nimbus Sans Bold"};
  std::vector<image::RgbImage> captures;
  for (std::uint32_t i = 0; i < 40; ++i) {
    std::vector<ocr::testing::NameTag> tags;
    for (int row = 0; row < 3; ++row) {
      // The rows start at x 10, 30 and 50 and y 4, 36 and 68, which keeps the tags on separate
      // lines. One capture uses a single font, and the next capture takes the next of the three.
      tags.push_back({ocr::testing::random_username(rng), fonts[i % fonts.size()], 18, 10 + 20 * row, 4 + 32 * row});
    }
    captures.push_back(ocr::testing::render_capture(300, 100, tags, ocr::testing::Background::busy, i));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const image::RgbImage& capture = captures[next++ % captures.size()];
    auto read = paddle::read_text(engine(), capture);
    benchmark::DoNotOptimize(ocr::collect_candidates(*read, 150, 50, capture.width, capture.height));
  }
}
// The 40 iterations match the 40 captures, so each is read once. More iterations would wrap round
// to the first ones, and a second repetition would bring the same names back, both with widths
// already seen.
BENCHMARK(BM_ReadChangingNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40)->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
