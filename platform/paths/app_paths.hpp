// Where the application keeps its files on Linux, after the XDG base-directory rules:
//   data  $XDG_DATA_HOME/<identifier>   (default ~/.local/share/<identifier>)
//   logs  $XDG_STATE_HOME/<identifier>/logs (default ~/.local/state/<identifier>/logs)
// The log folder is a folder of its own because start-up may delete it whole.
// Nothing is created here; callers create what they write into.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::paths {

// Reads one environment variable; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_environment();

class AppPaths {
 public:
  AppPaths(std::string identifier, EnvLookup env = process_environment());

  Result<std::filesystem::path, std::string> data_dir() const;
  Result<std::filesystem::path, std::string> log_dir() const;

 private:
  Result<std::filesystem::path, std::string> base(const char* variable, const char* fallback) const;

  std::string identifier_;
  EnvLookup env_;
};

}  // namespace tolvo::paths
