// Running processes from /proc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvo::x11 {

struct ProcessInfo {
  std::int32_t pid = 0;
  std::string name;        // /proc/<pid>/comm: at most 15 bytes, as the kernel keeps it
  std::string executable;  // /proc/<pid>/exe; empty when it cannot be read (another user's process)

  bool operator==(const ProcessInfo&) const = default;
};

// None when the process does not exist or its name cannot be read.
std::optional<ProcessInfo> read_process(std::int32_t pid);

// Every process whose name can be read, by ascending pid; entries that vanish or cannot be read are
// skipped.
std::vector<ProcessInfo> list_processes();

}  // namespace tolvo::x11
