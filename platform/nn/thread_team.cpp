#include "platform/nn/thread_team.hpp"

#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tolvo::nn {
namespace {

// Names the restarted program removes again, separated by ",".
constexpr const char* added_marker = "TOLVO_THREAD_TEAM_ADDED";
// The name the system gave the program at its launch. A program started from /proc/self/exe is named
// "exe" in ps, top and pgrep; the restarted one takes its own name back.
constexpr const char* name_marker = "TOLVO_THREAD_TEAM_NAME";

std::optional<std::string> from_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

void remove_added_settings(const std::string& names) {
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t end = std::min(names.find(',', start), names.size());
    if (end > start) unsetenv(names.substr(start, end - start).c_str());
    start = end + 1;
  }
  unsetenv(added_marker);
  unsetenv(name_marker);
}

void take_back_name() {
  if (const char* name = std::getenv(name_marker); name && *name) prctl(PR_SET_NAME, name, 0, 0, 0);
}

}  // namespace

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::vector<std::pair<std::string, std::string>> missing_team_settings(const ThreadTeam& team,
                                                                      const EnvironmentLookup& lookup) {
  std::vector<std::pair<std::string, std::string>> missing;
  if (!lookup("OMP_NUM_THREADS")) missing.emplace_back("OMP_NUM_THREADS", std::to_string(std::max(team.threads, 1u)));
  if (!lookup("OMP_WAIT_POLICY")) missing.emplace_back("OMP_WAIT_POLICY", team.passive_waits ? "passive" : "active");
  return missing;
}

Result<void, std::string> adopt_thread_team(const ThreadTeam& team, const char* const* argv) {
  if (const char* added = std::getenv(added_marker)) {
    // The restarted program: the runtime has read the settings while loading.
    take_back_name();
    remove_added_settings(added);
    return Ok{};
  }
  const auto missing = missing_team_settings(team, from_environment);
  if (missing.empty()) return Ok{};
  std::string names;
  for (const auto& [name, value] : missing) {
    setenv(name.c_str(), value.c_str(), 1);
    names += (names.empty() ? "" : ",") + name;
  }
  setenv(added_marker, names.c_str(), 1);
  char name[16] = {};
  if (prctl(PR_GET_NAME, name, 0, 0, 0) == 0) setenv(name_marker, name, 1);
  // The very file this process runs, even if its path has been replaced since.
  execv("/proc/self/exe", const_cast<char* const*>(argv));
  const std::string reason = std::strerror(errno);
  remove_added_settings(names);
  return Err{"could not restart with the inference thread settings: " + reason};
}

}  // namespace tolvo::nn
