/*
 * Builds tiny ONNX networks in memory and puts bytes on disk for tests. The model functions
 * describe a graph whose nodes are linked by tensor name and return its serialised bytes, which
 * write_file can store under a TempFolder. A -1 in an input's shape leaves that dimension open.
 */
#include "tests/ocr/tiny_models.hpp"

#include <fstream>
#include <random>

#include "tests/nn/onnx_builder.hpp"

namespace tolvo::ocr::testing {

using nn::testing::OnnxBuilder;

std::vector<std::byte> identity_detection_model() {
  OnnxBuilder m;
  m.input("x", {1, 3, -1, -1}).node("Identity", {"x"}, {"y"}).output("y");
  return m.bytes();
}

std::vector<std::byte> flat_output_model() {
  OnnxBuilder m;
  // The -1 lets Reshape work out the second dimension: [1, 3, 2, 4] becomes [1, 24].
  m.input("x", {1, 3, -1, -1}).ints("shape", {2}, {1, -1}).node("Reshape", {"x", "shape"}, {"y"}).output("y");
  return m.bytes();
}

std::vector<std::byte> constant_recognition_model(const std::vector<float>& bias) {
  const auto classes = static_cast<std::int64_t>(bias.size());
  OnnxBuilder m;
  // The weights are zero, so the convolution yields just the bias. Its kernel covers the full
  // height of 48 and moves 8 columns at a time: width 32 gives [1, classes, 1, 4], reshaped to [1,
  // classes, 4] and transposed to [1, 4, classes].
  m.input("x", {1, 3, 48, -1})
      .weights("w", {classes, 3, 48, 8}, std::vector<float>(static_cast<std::size_t>(classes * 3 * 48 * 8), 0.0f))
      .weights("b", {classes}, bias)
      .ints("shape", {3}, {1, classes, -1})
      .node("Conv", {"x", "w", "b"}, {"steps"}, {nn::testing::ints_attr("strides", {48, 8})})
      .node("Reshape", {"steps", "shape"}, {"flat"})
      .node("Transpose", {"flat"}, {"y"}, {nn::testing::ints_attr("perm", {0, 2, 1})})
      .output("y");
  return m.bytes();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void write_file(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempFolder::TempFolder() {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() / ("tolvo-ocr-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code to fill, remove_all reports a failed removal there instead of throwing out
  // of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tolvo::ocr::testing
