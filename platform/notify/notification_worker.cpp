/*
 * Posting threads and one worker meet at a queue guarded by `mutex_`, with `wake_` announcing both
 * new work and shutdown. The slow display call runs on the worker with the mutex released, so it
 * does not hold up posters.
 */
#include "platform/notify/notification_worker.hpp"

#include <system_error>

namespace tolvo::notify {

NotificationWorker::NotificationWorker(std::unique_ptr<NotificationDisplay> display, std::size_t capacity)
    : display_(std::move(display)), capacity_(capacity) {
  try {
    // `thread_` is declared last, so the members `work` uses are already constructed when it
    // starts.
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error& error) {
    start_failure_ = std::string("the notification thread could not start: ") + error.what();
  }
}

NotificationWorker::~NotificationWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

Result<void, std::string> NotificationWorker::post(Notification notification) {
  {
    std::lock_guard lock(mutex_);
    if (start_failure_) return Err{*start_failure_};
    if (stopping_) return Err{std::string("notifications are shutting down")};
    if (waiting_.size() >= capacity_) {
      return Err{std::to_string(waiting_.size()) + " notifications are already waiting"};
    }
    waiting_.push_back(std::move(notification));
  }
  wake_.notify_one();
  return Ok{};
}

void NotificationWorker::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    // Moved out because posters may change the deque once the lock is released; the entry being
    // shown no longer counts towards `capacity_`.
    Notification next = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    // Whether the desktop showed it changes nothing for the program.
    (void)display_->show(next);
    lock.lock();
  }
}

}  // namespace tolvo::notify
