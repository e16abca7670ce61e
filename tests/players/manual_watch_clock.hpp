// A watcher clock driven by hand: time moves only when the test advances it, and the test can wait until
// the watcher has begun a given wait and read how long it asked to wait.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "src/players/player_watcher.hpp"

namespace tolvo::players {

class ManualWatchClock final : public WatchClock {
 public:
  std::chrono::steady_clock::time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  WakeWait wait(channel::Receiver<Wake>& wake, std::chrono::milliseconds timeout) override {
    std::chrono::steady_clock::time_point deadline;
    {
      std::lock_guard lock(mutex_);
      deadline = now_ + timeout;
      waits_.push_back(timeout);
    }
    changed_.notify_all();
    for (;;) {
      auto received = wake.recv_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
      if (received) return WakeWait::Woken;
      if (received.error() == channel::RecvError::disconnected) return WakeWait::Closed;
      std::lock_guard lock(mutex_);
      if (now_ >= deadline) return WakeWait::TimedOut;
    }
  }

  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }

  // The waits asked for so far, once there are at least `count` of them (a failure after 20 s).
  std::vector<std::chrono::milliseconds> waits(std::size_t count) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return waits_.size() >= count; })) {
      ADD_FAILURE() << "the watcher did not begin wait " << count;
    }
    return waits_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
  std::vector<std::chrono::milliseconds> waits_;
};

}  // namespace tolvo::players
