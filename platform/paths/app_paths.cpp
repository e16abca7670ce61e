/*
 * Each folder is worked out anew on every call through the injected lookup: an absolute XDG
 * variable wins, otherwise a fallback under the home folder is used, and the identifier is
 * appended afterwards. A missing home is an error only when the XDG variable gave nothing usable.
 */
#include "platform/paths/app_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tolvo::paths {

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // Unset and empty stay distinct here; `base` treats both as absent.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

AppPaths::AppPaths(std::string identifier, EnvLookup env)
    : identifier_(std::move(identifier)), env_(std::move(env)) {}

Result<std::filesystem::path, std::string> AppPaths::base(const char* variable, const char* fallback) const {
  // Relative values are invalid under the XDG rules and are ignored.
  if (auto value = env_(variable); value && !value->empty() && value->front() == '/') {
    return std::filesystem::path(*value);
  }
  std::string home;
  // The password database is asked only when HOME is unset or empty.
  if (auto value = env_("HOME"); value && !value->empty()) {
    home = *value;
  } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  }
  if (home.empty()) return Err{std::string("no home folder: HOME is not set and the user has no home entry")};
  // HOME `/home/u` with fallback `.local/state` gives `/home/u/.local/state`.
  return std::filesystem::path(home) / fallback;
}

Result<std::filesystem::path, std::string> AppPaths::data_dir() const {
  auto root = base("XDG_DATA_HOME", ".local/share");
  if (!root) return root;
  return *root / identifier_;
}

Result<std::filesystem::path, std::string> AppPaths::log_dir() const {
  auto root = base("XDG_STATE_HOME", ".local/state");
  if (!root) return root;
  return *root / identifier_ / "logs";
}

}  // namespace tolvo::paths
