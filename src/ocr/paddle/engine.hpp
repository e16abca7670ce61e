// The recognition engine: the detection and recognition networks, the character list and the fixed
// parameters, loaded once and then shared read-only by every capture.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/nn/model.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/params.hpp"

namespace tolvo::ocr::paddle {

inline constexpr std::string_view detection_file = "ppocr-detection.onnx";
inline constexpr std::string_view recognition_file = "ppocr-recognition.onnx";
inline constexpr std::string_view charset_file = "ppocr-charset.txt";

// What recognised text may hold: ASCII letters, digits, "_" and "@".
inline constexpr std::string_view allowed_characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@";

struct OcrEngine {
  nn::Model detection;
  DetectionParams detection_params;
  nn::Model recognition;
  // Index 0 is the CTC blank (empty), then the character list's lines, then " ".
  std::vector<std::string> charset;
  // Per charset entry: the blank, and single allowed characters.
  std::vector<bool> allowed;
  RecognitionParams recognition_params;
};

// The character list's lines between the blank and a final space. Lines end at "\n" (one "\r" before it
// is dropped); empty lines in the middle stay, an empty piece after the last "\n" is no line.
std::vector<std::string> build_charset(std::string_view list_text);
std::vector<bool> build_allowed_mask(const std::vector<std::string>& charset);

// The resource folder's models/ when its detection file is a regular file, else the fallback's when its
// detection file is; otherwise ModelMissing naming the resource models/ folder.
Result<std::filesystem::path, AppError> choose_model_folder(const std::filesystem::path& resource_models,
                                                            const std::optional<std::filesystem::path>& fallback);

// Loads the three files of one folder. Every failure is ModelMissing "path: reason", including a
// recognition network whose class count differs from the character list's length.
Result<std::shared_ptr<const OcrEngine>, AppError> load_engine_from_folder(const std::filesystem::path& folder);

// The application's slot: empty until the first successful load, then kept for the life of the process.
struct OcrEngineSlot {
  std::mutex mutex;
  std::shared_ptr<const OcrEngine> engine;
};

bool engine_loaded(OcrEngineSlot& slot);

// The application's resource folder, or the path resolver's error text.
using ResourceDirResolver = std::function<Result<std::filesystem::path, std::string>()>;

// Returns the slot's engine, loading it first when the slot is empty. The slot's mutex is held throughout,
// so concurrent callers wait and the files are read once; a failure leaves the slot empty, so the next
// call tries again. The source tree's models/ is a fallback only in development and test builds.
Result<std::shared_ptr<const OcrEngine>, AppError> load_ocr_engine(OcrEngineSlot& slot,
                                                                   const ResourceDirResolver& resource_dir);

}  // namespace tolvo::ocr::paddle
