// What the real program costs the machine: its processes (the program and the WebKit processes it starts),
// their memory from /proc/<pid>/smaps_rollup and their processor time from /proc/<pid>/stat.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvo::bench {

struct ProcessMemory {
  double resident_mb = 0;
  double proportional_mb = 0;
  double private_mb = 0;
};

struct ProgramProcess {
  pid_t pid = 0;
  // "main", "web N" (WebKit web processes in the order they started) or "network".
  std::string role;
};

// The program started as `main_pid` and the WebKit processes under it, the program first, then the web
// processes by age, then the network process.
std::vector<ProgramProcess> program_processes(pid_t main_pid);

// None once the process has gone.
std::optional<ProcessMemory> memory_of(pid_t pid);
// User and system time so far, in seconds; none once the process has gone.
std::optional<double> processor_seconds_of(pid_t pid);

// The direct children of `parent` whose executable is `program`.
std::vector<pid_t> children_running(pid_t parent, const std::string& program);

// Private megabytes of a process by the kind of mapping they sit in, from /proc/<pid>/smaps: "anonymous"
// (WebKit's and JavaScript's heaps, malloc's large blocks and other arenas), "anonymous executable" (JIT code),
// "brk heap" (malloc's main arena), "shared memory", "files", "stacks" and "other"; none once the process has
// gone. What grows over a run says whose memory it is.
std::optional<std::map<std::string, double>> private_mb_by_mapping(pid_t pid);

// Prints one line per process and the total: resident, proportional and private megabytes.
void print_memory(const std::string& title, const std::vector<ProgramProcess>& processes);

// Processor share per process over a span: call sample() at its start and end.
class ProcessorMeter {
 public:
  void sample(const std::vector<ProgramProcess>& processes);
  // Percent of one processor per pid over the span between the last two samples.
  std::map<pid_t, double> shares() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Sample {
    Clock::time_point at;
    std::map<pid_t, double> seconds;
  };
  std::optional<Sample> previous_;
  std::optional<Sample> latest_;
};

// The least-squares slope of `values` over `hours` (same length), per hour.
double slope_per_hour(const std::vector<double>& hours, const std::vector<double>& values);

}  // namespace tolvo::bench
