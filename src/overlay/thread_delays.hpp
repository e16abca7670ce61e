// Delayed work on short-lived threads of its own.
#pragma once

#include "src/overlay/overlay_window.hpp"

namespace tolvo::overlay {

class ThreadDelays final : public DelayedWork {
 public:
  // A thread that cannot be started ends the process: a close that never happens would leave the card up.
  void after(std::chrono::nanoseconds delay, std::function<void()> work) override;
};

}  // namespace tolvo::overlay
