// The team of threads oneDNN runs its kernels on, an OpenMP team. The OpenMP runtime reads the team's size
// and how idle members wait from the environment once, when it loads with the program, before `main`; a
// program that wants its own settings puts them in the environment and starts itself again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::nn {

struct ThreadTeam {
  unsigned threads = 1;
  // Idle members sleep at once instead of spinning for a while first.
  bool passive_waits = true;
};

// The processors this process may run on (its affinity mask), at least 1.
unsigned available_processors();

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The variables the runtime must see for `team` that the environment does not set yet; a value already
// there (the user's or a test's) is kept.
std::vector<std::pair<std::string, std::string>> missing_team_settings(const ThreadTeam& team,
                                                                      const EnvironmentLookup& lookup);

// Call first in `main`. When settings are missing: sets them and restarts the program in the same process
// (exec, same arguments), which then removes what was added, so programs it starts inherit the environment
// it was given, and keeps the name the system gave it (not "exe"). Returns once the runtime runs with the
// settings, or with an error text when the restart failed (the program then goes on with the runtime's
// defaults).
Result<void, std::string> adopt_thread_team(const ThreadTeam& team, const char* const* argv);

}  // namespace tolvo::nn
