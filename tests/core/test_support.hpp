// Helpers shared by the core tests: a throwaway home folder and a look at the process's log ring.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths/app_paths.hpp"
#include "src/diagnostics/diagnostic_log.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo::testing {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvo-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Paths resolved against this folder only: HOME is the folder, no XDG variables unless set here.
  paths::AppPaths app_paths(std::map<std::string, std::string> env = {}) const {
    env.emplace("HOME", root_.string());
    return paths::AppPaths("app.tolvo.test", [env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  }
  std::filesystem::path data_dir() const { return root_ / ".local/share/app.tolvo.test"; }
  std::filesystem::path log_dir() const { return root_ / ".local/state/app.tolvo.test/logs"; }

 private:
  std::filesystem::path root_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// Records the process logged since this object was made: a unique marker record shows where it began,
// which stays right once the ring is full and drops old records.
class LogWatch {
 public:
  LogWatch() {
    static int count = 0;
    diagnostics::install_logger();
    marker_ = "log watch " + std::to_string(++count);
    diagnostics::info("tests", marker_);
  }
  std::vector<diagnostics::DiagnosticRecord> records() const {
    auto all = diagnostics::process_log().records();
    for (std::size_t i = all.size(); i-- > 0;) {
      if (all[i].target == "tests" && all[i].message == marker_) {
        return {all.begin() + static_cast<long>(i) + 1, all.end()};
      }
    }
    return {};
  }

 private:
  std::string marker_;
};

}  // namespace tolvo::testing
