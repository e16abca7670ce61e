// The real models, as the test builds find them in the source tree.
#pragma once

#include <filesystem>
#include <string>

#include "build_config.hpp"

namespace tolvo::ocr::testing {

inline std::filesystem::path source_models_folder() {
  return std::filesystem::path(std::string(build::source_dir)) / "models";
}

}  // namespace tolvo::ocr::testing
