// One thread that shows notifications one after another, in the order they were posted. The queue is
// bounded: a burst of posts never blocks the poster and never starts more threads; what does not fit is
// dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/notify/notifier.hpp"

namespace tolvo::notify {

class NotificationWorker final : public Notifier {
 public:
  static constexpr std::size_t default_capacity = 16;

  // `capacity` counts the notifications waiting behind the one being shown. If the thread cannot be
  // started, every post fails with the reason.
  explicit NotificationWorker(std::unique_ptr<NotificationDisplay> display,
                              std::size_t capacity = default_capacity);
  // Drops what is still waiting and waits for the notification being shown.
  ~NotificationWorker() override;
  NotificationWorker(const NotificationWorker&) = delete;
  NotificationWorker& operator=(const NotificationWorker&) = delete;

  Result<void, std::string> post(Notification notification) override;

 private:
  void work();

  std::unique_ptr<NotificationDisplay> display_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Notification> waiting_;
  bool stopping_ = false;
  std::optional<std::string> start_failure_;
  std::thread thread_;
};

}  // namespace tolvo::notify
