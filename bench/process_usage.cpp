/*
 * Measures a running program from /proc: which processes belong to it, what memory each holds and
 * how much processor time each has used. program_processes makes the list with roles that
 * print_memory and ProcessorMeter::sample then walk. A process may end between being listed and
 * being read, so the readers return an empty optional and those callers carry on without it.
 * Processor shares come from the difference between the last two samples, and slope_per_hour turns
 * a series of values into a trend.
 */
#include "bench/process_usage.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/process_tree.hpp"

namespace tolvo::bench {
namespace {

// Files in /proc report a size of zero, so the text is taken by streaming to the end. A file that
// cannot be opened gives an empty string.
std::string read_text(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The fields of /proc/<pid>/stat after the command name (field 3 is the first).
std::vector<std::string> stat_fields(pid_t pid) {
  const std::string text = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The command name may itself hold spaces and parentheses, so the cut is at the last closing
  // one: "42 (a) b) S 1" leaves S and 1. Index i then holds field i + 3.
  const auto name_end = text.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos) return fields;
  std::istringstream rest(text.substr(name_end + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// A process that has already ended gives 0 and so sorts before the others.
unsigned long long start_ticks(pid_t pid) {
  const auto fields = stat_fields(pid);
  return fields.size() > 19 ? std::stoull(fields[19]) : 0;  // field 22: starttime
}

}  // namespace

// The order is main, web processes by start time, then network. The web numbers rest on start time
// because process ids can wrap round and need not rise with age. The main process is listed
// without checking that it still runs.
std::vector<ProgramProcess> program_processes(pid_t main_pid) {
  std::vector<pid_t> web;
  std::vector<pid_t> network;
  for (pid_t pid : process_tree::descendants_of(main_pid)) {
    const std::string name = process_tree::executable_name(pid);
    if (name == "WebKitWebProcess") web.push_back(pid);
    if (name == "WebKitNetworkProcess") network.push_back(pid);
  }
  std::sort(web.begin(), web.end(), [](pid_t a, pid_t b) { return start_ticks(a) < start_ticks(b); });
  std::vector<ProgramProcess> processes{{main_pid, "main"}};
  for (std::size_t i = 0; i < web.size(); ++i) processes.push_back({web[i], "web " + std::to_string(i + 1)});
  for (pid_t pid : network) processes.push_back({pid, "network"});
  return processes;
}

std::optional<ProcessMemory> memory_of(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!rollup) return std::nullopt;
  ProcessMemory memory;
  bool any = false;
  for (std::string line; std::getline(rollup, line);) {
    std::istringstream fields(line);
    std::string key;
    double kilobytes = 0;
    // This also passes over the heading line, whose second word is a permissions field and not a
    // number.
    if (!(fields >> key >> kilobytes)) continue;
    const double megabytes = kilobytes / 1024.0;
    if (key == "Rss:") memory.resident_mb = megabytes, any = true;
    else if (key == "Pss:") memory.proportional_mb = megabytes;
    else if (key == "Private_Clean:" || key == "Private_Dirty:") memory.private_mb += megabytes;
  }
  // The file can open and still yield no figures, for instance when the process is ending; an
  // empty result keeps that apart from a process using 0 MB.
  if (!any) return std::nullopt;
  return memory;
}

namespace {

// `name` is what follows the inode in a mapping's line of smaps: a path, a [bracketed] name or nothing.
std::string mapping_kind(const std::string& permissions, const std::string& name) {
  if (name.empty() || name.starts_with("[anon")) {
    return permissions.find('x') != std::string::npos ? "anonymous executable" : "anonymous";
  }
  if (name == "[heap]") return "brk heap";
  if (name.starts_with("[stack")) return "stacks";
  // This test must stay ahead of the one for a leading slash, which would count these mappings as
  // files.
  if (name.starts_with("/memfd:") || name.starts_with("/dev/shm/") || name.starts_with("/SYSV")) return "shared memory";
  if (name.starts_with("/")) return "files";
  return "other";
}

}  // namespace

// Walks smaps with the current mapping's kind as its state: a mapping's line sets the kind, and
// the private figures below it are added to that kind until the next such line. Field names end in
// a colon and address ranges do not, which tells the two sorts of line apart.
std::optional<std::map<std::string, double>> private_mb_by_mapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  if (!smaps) return std::nullopt;
  std::map<std::string, double> kinds;
  std::string kind;
  bool any = false;
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first)) continue;
    if (first.back() != ':') {  // a mapping's line: range, permissions, offset, device, inode, name
      std::string permissions, offset, device, inode, name;
      fields >> permissions >> offset >> device >> inode;
      // The name is read to the end of the line because a path may contain spaces. A mapping
      // without a name leaves it empty, which mapping_kind takes as anonymous.
      std::getline(fields >> std::ws, name);
      kind = mapping_kind(permissions, name);
      any = true;
      continue;
    }
    double kilobytes = 0;
    if ((first == "Private_Clean:" || first == "Private_Dirty:") && fields >> kilobytes) kinds[kind] += kilobytes / 1024.0;
  }
  if (!any) return std::nullopt;
  return kinds;
}

// User and system time over all the process's threads since it started. At 100 ticks a second, 150
// user and 50 system ticks give 2.0 seconds.
std::optional<double> processor_seconds_of(pid_t pid) {
  const auto fields = stat_fields(pid);
  if (fields.size() < 13) return std::nullopt;
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);  // fields 14 and 15: utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Compares the file each child really runs, not its name. The exe link holds a resolved path, so
// the wanted path is made canonical first. A child whose link cannot be read is passed over.
std::vector<pid_t> children_running(pid_t parent, const std::string& program) {
  std::error_code error;
  const auto wanted = std::filesystem::canonical(program, error);
  std::vector<pid_t> found;
  for (pid_t child : process_tree::children_of(parent)) {
    const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
    if (!error && target == wanted) found.push_back(child);
  }
  return found;
}

void print_memory(const std::string& title, const std::vector<ProgramProcess>& processes) {
  std::printf("%s\n  %-10s %8s %12s %12s %12s\n", title.c_str(), "process", "pid", "resident MB", "proport. MB",
              "private MB");
  // Processes that are gone add nothing. The resident total counts a shared page once for each
  // process, while the proportional one does not: 10 MB shared by just two listed processes adds
  // 20 to the first and 10 to the second.
  ProcessMemory total;
  for (const auto& process : processes) {
    const auto memory = memory_of(process.pid);
    if (!memory) {
      std::printf("  %-10s %8d  (gone)\n", process.role.c_str(), process.pid);
      continue;
    }
    std::printf("  %-10s %8d %12.1f %12.1f %12.1f\n", process.role.c_str(), process.pid, memory->resident_mb,
                memory->proportional_mb, memory->private_mb);
    total.resident_mb += memory->resident_mb;
    total.proportional_mb += memory->proportional_mb;
    total.private_mb += memory->private_mb;
  }
  std::printf("  %-10s %8s %12.1f %12.1f %12.1f\n", "total", "", total.resident_mb, total.proportional_mb,
              total.private_mb);
  std::fflush(stdout);
}

// Only two samples are kept: the latest becomes the previous one. Processes that can no longer be
// read are left out of the new sample.
void ProcessorMeter::sample(const std::vector<ProgramProcess>& processes) {
  Sample now{Clock::now(), {}};
  for (const auto& process : processes) {
    if (auto seconds = processor_seconds_of(process.pid)) now.seconds[process.pid] = *seconds;
  }
  previous_ = std::move(latest_);
  latest_ = std::move(now);
}

// Percent of one processor, so a process with several busy threads can pass 100: 3 processor
// seconds over 2 seconds of wall time give 150. The result is empty until two samples exist, and a
// process missing from the earlier one gets no share.
std::map<pid_t, double> ProcessorMeter::shares() const {
  std::map<pid_t, double> shares;
  if (!previous_ || !latest_) return shares;
  const double wall = std::chrono::duration<double>(latest_->at - previous_->at).count();
  if (wall <= 0) return shares;
  for (const auto& [pid, seconds] : latest_->seconds) {
    const auto before = previous_->seconds.find(pid);
    if (before != previous_->seconds.end()) shares[pid] = 100.0 * (seconds - before->second) / wall;
  }
  return shares;
}

// The least-squares slope over the pairs both lists have. Hours 0, 1, 2 with values 10, 12, 14
// have means 1 and 12, covariance sum 4 and variance sum 2, so the slope is 2. Fewer than two
// pairs, or hours that are all equal, give 0 instead of a division by zero.
double slope_per_hour(const std::vector<double>& hours, const std::vector<double>& values) {
  const std::size_t n = std::min(hours.size(), values.size());
  if (n < 2) return 0;
  double mean_x = 0, mean_y = 0;
  for (std::size_t i = 0; i < n; ++i) mean_x += hours[i], mean_y += values[i];
  mean_x /= n, mean_y /= n;
  double covariance = 0, variance = 0;
  for (std::size_t i = 0; i < n; ++i) {
    covariance += (hours[i] - mean_x) * (values[i] - mean_y);
    variance += (hours[i] - mean_x) * (hours[i] - mean_x);
  }
  return variance > 0 ? covariance / variance : 0;
}

}  // namespace tolvo::bench
