/*
 * Starts a program with an edited copy of this process's environment and reads both its output
 * streams through one pipe. It reads until the pipe closes and collects the exit status after
 * that.
 */
#include "tests/support/program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <map>

extern char** environ;

namespace tolvo::testing {

ProgramRun run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  // Keyed by name, so a change replaces the inherited value instead of adding a second entry.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    variables[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  for (const std::string& change : environment) {
    const auto eq = change.find('=');
    if (eq == std::string::npos) variables.erase(change);
    else variables[change.substr(0, eq)] = change.substr(eq + 1);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  // These pointers refer into arguments and entries, so neither may change before the spawn.
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  ProgramRun run;
  int fds[2];
  // Close-on-exec leaves the child with just the two duplicates made below.
  if (arguments.empty() || pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // While this process keeps a write end open, the read loop never sees the end of the output.
  close(fds[1]);
  if (started) {
    char chunk[4096];
    ssize_t count;
    // Reading comes before waitpid, because a child facing a full pipe would block and never exit.
    while ((count = read(fds[0], chunk, sizeof chunk)) > 0 || (count < 0 && errno == EINTR))
      if (count > 0) run.output.append(chunk, static_cast<std::size_t>(count));
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  close(fds[0]);
  return run;
}

std::string own_executable() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace tolvo::testing
