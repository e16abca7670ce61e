// The capture rate limit: at most 8 accepted presses in any 20 whole seconds, and at least 700 ms after the
// newest accepted press. Refused presses are not recorded, so pressing again does not lengthen the wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>

namespace tolvo::pipeline {

inline constexpr std::chrono::seconds press_window_length{20};
inline constexpr std::size_t presses_per_window = 8;
inline constexpr std::chrono::milliseconds least_press_spacing{700};

class PressWindow {
 public:
  using Clock = std::chrono::steady_clock;

  // Records `now` and answers true when the press counts.
  bool admit(Clock::time_point now);

 private:
  std::mutex mutex_;
  std::deque<Clock::time_point> accepted_;  // oldest first
};

// The process's accepted presses.
inline PressWindow CAPTURE_PRESSES;

}  // namespace tolvo::pipeline
