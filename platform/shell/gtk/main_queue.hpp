// Work posted to the GTK main loop from any thread, run in the order it was posted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tolvo::shell {

class MainQueue {
 public:
  MainQueue() = default;
  ~MainQueue();  // drops work not yet run
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  void post(std::function<void()> work);

 private:
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
  unsigned source_ = 0;  // pending idle source, 0 when none
};

}  // namespace tolvo::shell
