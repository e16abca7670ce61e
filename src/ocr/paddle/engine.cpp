/*
 * Loads the detection and recognition networks and the character list from one folder and hands
 * them out as a single shared, const engine. load_ocr_engine takes the slot's mutex, asks the
 * resolver for the resource folder, lets choose_model_folder pick a models folder and passes it to
 * load_engine_from_folder. There the charset is built before the allowed mask, which is indexed
 * like it. The recognition network is then run once, so that its class count can be compared with
 * the charset before the engine is accepted.
 */
#include "src/ocr/paddle/engine.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "build_config.hpp"
#include "platform/base/unicode.hpp"
#include "src/ocr/paddle/tensor.hpp"

namespace tolvo::ocr::paddle {
namespace fs = std::filesystem;
namespace {

AppError model_missing(const fs::path& path, std::string_view reason) {
  return AppError(ErrorKind::ModelMissing, path.string() + ": " + std::string(reason));
}

bool is_regular_model_file(const fs::path& path) {
  std::error_code ignored;
  // The error_code overload makes a failed lookup, such as a missing folder, answer false instead
  // of throwing.
  return fs::is_regular_file(path, ignored);
}

Result<std::string, std::string> read_whole_file(const fs::path& path) {
  // errno is cleared first so that an old value cannot be reported as this file's error; when the
  // stream fails without setting it, ENOENT or EIO stands in.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err(std::generic_category().message(errno != 0 ? errno : ENOENT));
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Err(std::generic_category().message(errno != 0 ? errno : EIO));
  return text;
}

Result<nn::Model, AppError> load_model(const fs::path& path) {
  auto model = nn::Model::load_file(path);
  if (!model) return Err(model_missing(path, model.error()));
  return std::move(*model);
}

// The number of classes the recognition network scores, asked with one small blank input.
Result<std::size_t, std::string> recognition_class_count(const nn::Model& model, const RecognitionParams& params) {
  // The narrowest input: the quickest to compile and run.
  const std::uint32_t width = recognition_tensor_width(params.min_width, params);
  // The cast comes first so that the product is computed as size_t; with the default parameters it
  // is 3 × 48 × 16 = 2304 zeros.
  const std::size_t values = static_cast<std::size_t>(3) * params.height * width;
  const nn::Tensor probe{{1, 3, params.height, width}, std::vector<float>(values, 0.0f)};
  auto outputs = model.run({probe});
  if (!outputs) return Err(std::move(outputs).error());
  // The output is read as [batch, steps, classes], the layout read_text_boxes uses too, so the
  // class count is the third dimension; a negative one must be refused before the cast to an
  // unsigned type.
  if (outputs->empty() || outputs->front().shape.size() != 3 || outputs->front().shape[2] < 0)
    return Err(std::string("unexpected recognition output"));
  return static_cast<std::size_t>(outputs->front().shape[2]);
}

std::optional<fs::path> source_tree_models() {
  if constexpr (build::test_build) return fs::path(std::string(build::source_dir)) / "models";
  return std::nullopt;
}

}  // namespace

// For "a\r\nb\n" the loop takes "a" and "b", then stops because start equals the size, giving {"",
// "a", "b", " "}. Positions matter: entry k is the text of the network's class k, so dropping an
// empty line would shift each later character.
std::vector<std::string> build_charset(std::string_view list_text) {
  std::vector<std::string> charset{""};
  std::size_t start = 0;
  while (start < list_text.size()) {
    const std::size_t end = list_text.find('\n', start);
    if (end == std::string_view::npos) {
      charset.emplace_back(list_text.substr(start));
      break;
    }
    std::string_view line = list_text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    charset.emplace_back(line);
    start = end + 1;
  }
  charset.emplace_back(" ");
  return charset;
}

std::vector<bool> build_allowed_mask(const std::vector<std::string>& charset) {
  std::vector<bool> allowed(charset.size(), false);
  for (std::size_t i = 0; i < charset.size(); ++i) {
    const std::string& entry = charset[i];
    // The blank has to stay selectable, or the decoder would be forced to pick a character at
    // steps that hold none. The final " " and entries of several bytes are masked out.
    allowed[i] = i == 0 || (entry.size() == 1 && allowed_characters.find(entry[0]) != std::string_view::npos);
  }
  return allowed;
}

Result<fs::path, AppError> choose_model_folder(const fs::path& resource_models, const std::optional<fs::path>& fallback) {
  // Only the detection file decides; if another file is absent from the chosen folder,
  // load_engine_from_folder fails and the fallback is not tried.
  if (is_regular_model_file(resource_models / detection_file)) return resource_models;
  if (fallback && is_regular_model_file(*fallback / detection_file)) return *fallback;
  return Err(AppError(ErrorKind::ModelMissing, resource_models.string()));
}

Result<std::shared_ptr<const OcrEngine>, AppError> load_engine_from_folder(const fs::path& folder) {
  const fs::path detection_path = folder / detection_file;
  auto detection = load_model(detection_path);
  if (!detection) return Err(std::move(detection).error());

  const fs::path charset_path = folder / charset_file;
  auto list_text = read_whole_file(charset_path);
  if (!list_text) return Err(model_missing(charset_path, list_text.error()));
  if (!unicode::is_valid_utf8(*list_text)) return Err(model_missing(charset_path, "not valid UTF-8 text"));
  std::vector<std::string> charset = build_charset(*list_text);
  std::vector<bool> allowed = build_allowed_mask(charset);

  const fs::path recognition_path = folder / recognition_file;
  auto recognition = load_model(recognition_path);
  if (!recognition) return Err(std::move(recognition).error());

  // A list that does not fit the network would silently read every name as nothing; refuse it here.
  const RecognitionParams recognition_params;
  auto classes = recognition_class_count(*recognition, recognition_params);
  if (!classes) return Err(model_missing(recognition_path, classes.error()));
  if (*classes != charset.size()) {
    std::ostringstream reason;
    reason << "the network scores " << *classes << " classes but " << charset_path.string() << " gives "
           << charset.size() << " (the blank, " << charset.size() - 2 << " lines and a space)";
    return Err(model_missing(recognition_path, reason.str()));
  }

  return std::make_shared<const OcrEngine>(OcrEngine{std::move(*detection), DetectionParams{}, std::move(*recognition),
                                                     std::move(charset), std::move(allowed), recognition_params});
}

bool engine_loaded(OcrEngineSlot& slot) {
  // Waits while load_ocr_engine holds the mutex, so a call made during a load returns only once
  // that load has ended.
  std::lock_guard lock(slot.mutex);
  return slot.engine != nullptr;
}

Result<std::shared_ptr<const OcrEngine>, AppError> load_ocr_engine(OcrEngineSlot& slot,
                                                                   const ResourceDirResolver& resource_dir) {
  std::lock_guard lock(slot.mutex);
  if (slot.engine) return slot.engine;
  auto resources = resource_dir();
  if (!resources) return Err(AppError(ErrorKind::ModelMissing, std::move(resources).error()));
  auto folder = choose_model_folder(*resources / "models", source_tree_models());
  if (!folder) return Err(std::move(folder).error());
  auto engine = load_engine_from_folder(*folder);
  if (!engine) return Err(std::move(engine).error());
  slot.engine = *engine;
  return slot.engine;
}

}  // namespace tolvo::ocr::paddle
