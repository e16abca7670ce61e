#include "src/pipeline/press_window.hpp"

namespace tolvo::pipeline {
namespace {

// Whole seconds, so an instant 19.999 s old still counts.
bool left_the_window(PressWindow::Clock::time_point then, PressWindow::Clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now - then) >= press_window_length;
}

}  // namespace

bool PressWindow::admit(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // An instant after now (the clock went back) stops the pruning and refuses below.
  while (!accepted_.empty() && accepted_.front() <= now && left_the_window(accepted_.front(), now)) {
    accepted_.pop_front();
  }
  if (!accepted_.empty()) {
    const auto newest = accepted_.back();
    if (accepted_.size() >= presses_per_window || newest > now || now - newest < least_press_spacing) return false;
  }
  accepted_.push_back(now);
  return true;
}

}  // namespace tolvo::pipeline
