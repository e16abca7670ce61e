// How often a window's page may be loaded again after its web process died: at most three times in any
// minute. A page that keeps dying (a page that crashes its process as it loads, a memory limit it always
// reaches) would otherwise be reloaded without end.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace tolvo::shell {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t reloads_per_window = 3;
  static constexpr Clock::duration window = std::chrono::minutes(1);

  // One death at `now`: true when the page may be reloaded (the reload is counted), false once three
  // reloads fell within the minute before it.
  bool allow_reload(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;
};

}  // namespace tolvo::shell
