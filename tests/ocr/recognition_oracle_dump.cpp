// Writes what the recognition network sees and answers for every text box found in a few rendered name-tag
// captures, so that another runtime can run the same inputs and compare:
//
//   recognition_oracle_dump <models folder> <out folder>
//
// Per box: box<N>-input.f32 and box<N>-output.f32 (little-endian float32, row-major) and an entry in
// manifest.json with both shapes and the text greedy decoding gives for our output.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/json/writer.hpp"
#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "src/ocr/paddle/split_boxes.hpp"
#include "tests/ocr/name_tags.hpp"

namespace tolvo::ocr {
namespace {

namespace fs = std::filesystem;
using testing::Background;
using testing::NameTag;

static_assert(std::endian::native == std::endian::little, "the dump files are written in memory order");

struct CaptureStyle {
  std::string font;
  int pixel_size;
  Background background;
};

const std::vector<std::string> names{"NovaKing", "DarkSha9", "Pixel_Ranger42"};

const std::vector<CaptureStyle> styles{
    {"DejaVu Sans Bold", 20, Background::plain},
    {"Liberation Sans Bold", 24, Background::busy},
    {"DejaVu Sans Condensed Bold", 18, Background::busy},
    {"Nimbus Sans Bold", 28, Background::plain},
};

constexpr std::uint32_t capture_width = 300, capture_height = 100;

// The names one per row, as many as fit the capture's height at the style's size.
std::vector<NameTag> tags_for(const CaptureStyle& style) {
  const int count = style.pixel_size <= 22 ? 3 : 2;
  const int row_height = static_cast<int>(capture_height) / count;
  std::vector<NameTag> tags;
  for (int row = 0; row < count; ++row) {
    NameTag tag{names[static_cast<std::size_t>(row)], style.font, style.pixel_size, 0, 0};
    const int text_height = testing::measure_tag(tag).second;
    tag.x = 6 + 20 * row;
    tag.y = row * row_height + std::max(0, (row_height - text_height) / 2);
    tags.push_back(tag);
  }
  return tags;
}

Result<void, std::string> write_floats(const fs::path& path, const std::vector<float>& values) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
  file.close();
  if (!file) return Err(path.string() + ": could not be written");
  return {};
}

Result<void, std::string> write_text(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) return Err(path.string() + ": could not be written");
  return {};
}

// A list of integers: a tensor's shape, or a box's x, y, width and height.
void write_integers(json::Writer& out, const std::vector<std::int64_t>& values) {
  out.begin_array();
  for (std::int64_t value : values) out.integer(value);
  out.end_array();
}

// One box as the network saw it and answered.
struct BoxRecord {
  std::size_t capture_index = 0;
  paddle::TextBox box;
  nn::Tensor input;
  nn::Tensor output;
  std::string text;
};

// Nothing when the box leaves no area to read, as the reader itself skips it.
Result<std::optional<BoxRecord>, std::string> recognise_box(const paddle::OcrEngine& engine,
                                                            const image::RgbImage& capture,
                                                            const paddle::TextBox& box, std::size_t capture_index) {
  std::optional<nn::Tensor> input = paddle::recognition_input_tensor(engine.recognition_params, capture, box);
  if (!input) return std::nullopt;
  auto outputs = engine.recognition.run({*input});
  if (!outputs) return Err("the recognition network failed: " + outputs.error());
  if (outputs->empty()) return Err("the recognition network gave no output");
  nn::Tensor& output = outputs->front();
  const auto& shape = output.shape;
  if (shape.size() != 3 || shape[0] != 1 || shape[1] < 0 || shape[2] < 0)
    return Err("the recognition output is not one [1, steps, classes] tensor");
  const auto steps = static_cast<std::size_t>(shape[1]), classes = static_cast<std::size_t>(shape[2]);
  if (output.data.size() != steps * classes) return Err("the recognition output's data does not match its shape");
  std::string text = paddle::decode_ctc_greedy(output.data, steps, classes, engine.charset, engine.allowed).text;
  return std::optional<BoxRecord>(
      BoxRecord{capture_index, box, std::move(*input), std::move(output), std::move(text)});
}

// The record's two tensor files, named after `stem`, and its manifest entry.
Result<void, std::string> write_box(const BoxRecord& record, const std::string& stem, const fs::path& out_folder,
                                    json::Writer& manifest) {
  const std::string input_file = stem + "-input.f32", output_file = stem + "-output.f32";
  if (auto written = write_floats(out_folder / input_file, record.input.data); !written) return written;
  if (auto written = write_floats(out_folder / output_file, record.output.data); !written) return written;
  const paddle::TextBox& box = record.box;
  manifest.begin_object();
  manifest.key("capture");
  manifest.unsigned_integer(record.capture_index);
  manifest.key("box");
  write_integers(manifest, {box.x, box.y, box.width, box.height});
  manifest.key("input");
  manifest.string(input_file);
  manifest.key("inputShape");
  write_integers(manifest, record.input.shape);
  manifest.key("output");
  manifest.string(output_file);
  manifest.key("outputShape");
  write_integers(manifest, record.output.shape);
  manifest.key("text");
  manifest.string(record.text);
  manifest.end_object();
  return {};
}

Result<void, std::string> dump(const fs::path& models_folder, const fs::path& out_folder) {
  auto loaded = paddle::load_engine_from_folder(models_folder);
  if (!loaded) return Err(fmt_app_error(loaded.error()));
  const paddle::OcrEngine& engine = **loaded;

  std::error_code ec;
  fs::create_directories(out_folder, ec);
  if (ec) return Err(out_folder.string() + ": " + ec.message());

  json::Writer manifest(json::Style::pretty);
  manifest.begin_object();
  manifest.key("boxes");
  manifest.begin_array();
  std::size_t box_count = 0;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const image::RgbImage capture = testing::render_capture(capture_width, capture_height, tags_for(styles[i]),
                                                            styles[i].background, static_cast<std::uint32_t>(i + 1));
    auto boxes = paddle::detect_text_boxes(engine, capture);
    if (!boxes) return Err(fmt_app_error(boxes.error()));
    // The boxes the reader reads: pieces of one text joined.
    for (const paddle::TextBox& box : paddle::join_split_boxes(std::move(*boxes))) {
      auto record = recognise_box(engine, capture, box, i);
      if (!record) return Err(std::move(record).error());
      if (!*record) continue;
      const std::string stem = "box" + std::to_string(box_count++);
      if (auto written = write_box(**record, stem, out_folder, manifest); !written) return written;
    }
  }
  manifest.end_array();
  manifest.end_object();
  return write_text(out_folder / "manifest.json", manifest.take() + "\n");
}

}  // namespace
}  // namespace tolvo::ocr

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: recognition_oracle_dump <models folder> <out folder>\n");
    return 2;
  }
  auto done = tolvo::ocr::dump(argv[1], argv[2]);
  if (!done) {
    std::fprintf(stderr, "recognition_oracle_dump: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}
