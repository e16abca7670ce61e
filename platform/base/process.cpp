#include "platform/base/process.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace tolvo {

std::int64_t current_process_id() { return ::getpid(); }

bool process_exists(std::int64_t id) {
  if (id <= 0 || id > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 only asks; a process of another user answers EPERM.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace tolvo
