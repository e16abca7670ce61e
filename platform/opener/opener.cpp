#include "platform/opener/opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace tolvo::opener {
namespace {

Result<void, std::string> run_xdg_open(const std::string& target) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) return Err{"could not start xdg-open: " + std::string(std::strerror(rc))};
  // xdg-open returns once the handler is started; its status says whether one was found.
  int status = 0;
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
  return run_xdg_open(path.string());
}

Result<void, std::string> XdgOpener::open_url(std::string_view url) { return run_xdg_open(std::string(url)); }

}  // namespace tolvo::opener
