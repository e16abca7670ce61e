/*
 * Builds a filtered view of the environment, starts `xdg-open` with it and reaps that child before
 * returning, so a call blocks for as long as `xdg-open` itself runs. Paths and URLs share this one
 * route.
 */
#include "platform/opener/opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace tolvo::opener {
namespace {

bool withheld_entry(std::string_view entry, const std::vector<std::string>& withheld) {
  for (const auto& name : withheld) {
    // The "=" test makes the match exact: withholding `FOO` drops `FOO=1` but keeps `FOOBAR=1`.
    // The size test keeps the index in range.
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') return true;
  }
  return false;
}

Result<void, std::string> run_xdg_open(const std::string& target, const std::vector<std::string>& withheld) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // These pointers are borrowed from `environ`; the strings are not copied.
    if (!withheld_entry(*entry, withheld)) environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environment.data());
  // posix_spawnp returns the error number itself, so `errno` is not consulted here.
  if (rc != 0) return Err{"could not start xdg-open: " + std::string(std::strerror(rc))};
  // xdg-open returns once the handler is started; its status says whether one was found.
  int status = 0;
  // A signal can interrupt the wait; retrying on EINTR still collects the child's status.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Err{"xdg-open: " + std::string(std::strerror(errno))};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Err{"xdg-open could not open " + target + " (status " + std::to_string(WEXITSTATUS(status)) + ")"};
  }
  return Ok{};
}

}  // namespace

Result<void, std::string> XdgOpener::open_path(const std::filesystem::path& path) {
  return run_xdg_open(path.string(), withheld_);
}

Result<void, std::string> XdgOpener::open_url(std::string_view url) {
  return run_xdg_open(std::string(url), withheld_);
}

}  // namespace tolvo::opener
