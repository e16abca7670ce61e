// read_names: reads the usernames in a PNG capture, as a capture would, and prints what each stage found
// as JSON lines: the engine load, the boxes, the readings, the candidates and the stage timings.
//
//   read_names [--models DIR] [--repeat N] capture.png [pointer_x pointer_y]
//
// The pointer is in capture pixels (default: the image centre). With --repeat the reading runs N times
// and the timings line gives the median of each stage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "build_config.hpp"
#include "platform/image/png.hpp"
#include "platform/json/writer.hpp"
#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "src/ocr/paddle/split_boxes.hpp"
#include "src/ocr/username.hpp"
#include "src/overlay/capture_result.hpp"

namespace {

using namespace tolvo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. The list must not be empty, which main ensures by running
// at least once.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Writes one whole object, so the writer must be where a value may stand: inside an array or just
// after a key.
void write_box(json::Writer& w, const ocr::paddle::TextBox& box) {
  w.begin_object();
  w.key("x"); w.unsigned_integer(box.x);
  w.key("y"); w.unsigned_integer(box.y);
  w.key("width"); w.unsigned_integer(box.width);
  w.key("height"); w.unsigned_integer(box.height);
  w.end_object();
}

// Bad arguments exit with 2 and failed work with 1. Both messages go to stderr, which keeps stdout
// to JSON lines.
int usage() {
  std::fprintf(stderr, "usage: read_names [--models DIR] [--repeat N] capture.png [pointer_x pointer_y]\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "read_names: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path models = std::filesystem::path(std::string(build::source_dir)) / "models";
  int repeat = 1;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option in last place, without its value, falls through to the positional arguments, as
    // does an unknown one. "capture.png --repeat" therefore counts as two positionals and ends in
    // the usage text.
    if (arg == "--models" && i + 1 < argc) models = argv[++i];
    else if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else positional.push_back(arg);
  }
  // Two positionals would be a pointer with only one coordinate.
  if (positional.size() != 1 && positional.size() != 3) return usage();

  auto capture = image::read_png_rgb(positional[0]);
  if (!capture) return fail(capture.error());
  // For a 300 by 100 capture the default pointer is 150, 50.
  std::int32_t pointer_x = static_cast<std::int32_t>(capture->width / 2);
  std::int32_t pointer_y = static_cast<std::int32_t>(capture->height / 2);
  if (positional.size() == 3) {
    pointer_x = std::atoi(positional[1].c_str());
    pointer_y = std::atoi(positional[2].c_str());
  }

  const auto load_start = Clock::now();
  auto engine = ocr::paddle::load_engine_from_folder(models);
  const double load_ms = ms_since(load_start);
  if (!engine) return fail(fmt_app_error(engine.error()));
  {
    // Printed before any reading starts, so the load time is still shown when a later stage fails.
    json::Writer w;
    w.begin_object();
    w.key("loadMs"); w.number_f64(load_ms);
    w.key("models"); w.string(models.string());
    w.end_object();
    std::printf("%s\n", w.text().c_str());
  }

  std::vector<double> detection_ms, recognition_ms, total_ms;
  std::vector<ocr::paddle::TextBox> boxes;
  std::vector<ocr::paddle::Reading> readings;
  std::vector<ocr::Candidate> candidates;
  for (int run = 0; run < repeat; ++run) {
    // The total runs from here until the candidates are collected, so it also covers joining the
    // boxes and choosing candidates.
    const auto start = Clock::now();
    auto found = ocr::paddle::detect_text_boxes(**engine, *capture);
    if (!found) return fail(fmt_app_error(found.error()));
    detection_ms.push_back(ms_since(start));
    // Joining the split boxes happens inside the call below, so its time counts as recognition.
    const auto read_start = Clock::now();
    auto read = ocr::paddle::read_text_boxes(
        **engine, *capture, ocr::paddle::join_split_boxes(*found, (*engine)->recognition_params.crop_padding));
    if (!read) return fail(fmt_app_error(read.error()));
    recognition_ms.push_back(ms_since(read_start));
    candidates = ocr::collect_candidates(*read, pointer_x, pointer_y, capture->width, capture->height);
    total_ms.push_back(ms_since(start));
    // Moved only after the last clock reading and after the candidates are collected, which still
    // need the readings. Each run replaces the one before, so the last run is what gets printed.
    // These are the boxes before joining: a name found in two pieces can show two boxes and one
    // reading.
    boxes = std::move(*found);
    readings = std::move(*read);
  }

  json::Writer w;
  w.begin_object();
  w.key("boxes");
  w.begin_array();
  for (const auto& box : boxes) write_box(w, box);
  w.end_array();
  w.end_object();
  std::printf("%s\n", w.take().c_str());

  json::Writer r;
  r.begin_object();
  r.key("readings");
  r.begin_array();
  for (const auto& reading : readings) {
    r.begin_object();
    r.key("text"); r.string(reading.text);
    r.key("box"); write_box(r, reading.box);
    r.end_object();
  }
  r.end_array();
  r.end_object();
  std::printf("%s\n", r.take().c_str());

  // json::write gives the list as finished JSON text, so the object around it is written by hand.
  std::printf("{\"candidates\":%s}\n", json::write(candidates).c_str());

  json::Writer t;
  t.begin_object();
  t.key("runs"); t.integer(repeat);
  // Each median is taken on its own, so the stages need not add up to the total. Detection times
  // of 10, 10, 50 and recognition times of 10, 50, 10 have medians of 10 each, while the totals of
  // 20, 60, 60 have a median of 60.
  t.key("detectionMs"); t.number_f64(median(detection_ms));
  t.key("recognitionMs"); t.number_f64(median(recognition_ms));
  t.key("totalMs"); t.number_f64(median(total_ms));
  t.end_object();
  std::printf("%s\n", t.take().c_str());
  return 0;
}
