// One cached boolean with an expiry on the monotonic clock. Fresh while now is strictly before the expiry.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace tolvo::system {

class TtlCell {
 public:
  using Clock = std::chrono::steady_clock;

  // The value while fresh; none when empty or expired.
  std::optional<bool> get(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (!expiry_ || now >= *expiry_) return std::nullopt;
    return value_;
  }

  void store(Clock::time_point expiry, bool value) {
    std::lock_guard lock(mutex_);
    expiry_ = expiry;
    value_ = value;
  }

  void forget() {
    std::lock_guard lock(mutex_);
    expiry_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Clock::time_point> expiry_;
  bool value_ = false;
};

}  // namespace tolvo::system
