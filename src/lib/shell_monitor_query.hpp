// The monitor under a point, from the shell's monitor list; asked on the main thread (at once when the
// caller is already there, otherwise posted and waited for).
#pragma once

#include "src/lib/main_thread_call.hpp"
#include "src/pipeline/monitor_at_cursor.hpp"

namespace tolvo {

class ShellMonitorQuery final : public pipeline::MonitorQuery {
 public:
  explicit ShellMonitorQuery(MainThread& main) : main_(main) {}
  Result<std::optional<pipeline::ShellMonitor>, std::string> monitor_from_point(double x, double y) override;

 private:
  MainThread& main_;
};

}  // namespace tolvo
