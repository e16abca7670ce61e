/*
 * Builds ProcessInfo records from the numbered folders of /proc. The listing passes each folder
 * name through the pid parser and hands the number to the single-process reader, which can also be
 * called alone. A process that ends between these two steps gives none and is left out.
 */
#include "platform/x11/processes.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tolvo::x11 {
namespace {

std::optional<std::int32_t> pid_of(const std::string& name) {
  std::int32_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // from_chars stops at the first character that is no digit, so the end check turns away a name
  // like 12a; self fails at once, and 0 falls to the last test.
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<ProcessInfo> read_process(std::int32_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid);
  std::ifstream comm(folder / "comm");
  std::string name;
  if (!comm || !std::getline(comm, name)) return std::nullopt;

  ProcessInfo info;
  info.pid = pid;
  info.name = std::move(name);
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink(folder / "exe", error);
  if (!error) info.executable = executable.string();
  return info;
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> processes;
  std::error_code error;
  // The error_code forms keep a failed directory read from throwing; the loop then ends with what
  // was gathered so far.
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    std::optional<std::int32_t> pid = pid_of(it->path().filename().string());
    if (!pid) continue;
    if (std::optional<ProcessInfo> info = read_process(*pid)) processes.push_back(std::move(*info));
  }
  std::sort(processes.begin(), processes.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return processes;
}

}  // namespace tolvo::x11
