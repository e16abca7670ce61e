// Runs a program to its end and collects what it printed, for tests that need a fresh process (settings
// a library reads once when it loads).
#pragma once

#include <string>
#include <vector>

namespace tolvo::testing {

struct ProgramRun {
  // The exit status, or 128 + the signal that ended it; -1 when the program could not be started.
  int status = -1;
  // Standard output and standard error, interleaved as written.
  std::string output;
};

// `arguments[0]` is the program's path; `environment` entries ("NAME=value") replace or add to this
// process's environment, and a bare "NAME" removes the variable.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// This test program's own path, for running it again in a child with another environment.
std::string own_executable();

}  // namespace tolvo::testing
