// Small stand-in networks with the real ones' input and output forms, written into a model folder, so the
// loading rules and the reader's plumbing run in unit tests without the real models.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvo::ocr::testing {

// [1, 3, H, W] in, the same tensor out: the probability map is the normalised red plane.
std::vector<std::byte> identity_detection_model();
// [1, 3, H, W] in, a two-dimensional tensor out.
std::vector<std::byte> flat_output_model();
// [1, 3, 48, W] in, [1, W / 8, classes] out, every step scoring class k with bias[k].
std::vector<std::byte> constant_recognition_model(const std::vector<float>& bias);

void write_file(const std::filesystem::path& path, const std::string& bytes);
void write_file(const std::filesystem::path& path, const std::vector<std::byte>& bytes);

// A fresh, empty folder under the system's temporary folder, removed when the value goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tolvo::ocr::testing
