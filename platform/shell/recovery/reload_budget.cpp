/*
 * Remembers granted reloads, oldest first; refusals are not recorded, so repeated deaths do not
 * lengthen the wait.
 */
#include "platform/shell/recovery/reload_budget.hpp"

namespace tolvo::shell {

bool ReloadBudget::allow_reload(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= window) reloads_.pop_front();
  if (reloads_.size() >= reloads_per_window) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace tolvo::shell
