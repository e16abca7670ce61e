/*
 * Runs posted jobs on threads started on demand, with the queue, idle count and thread lists
 * guarded by one mutex. A post gives its job to an idle thread, the queue or a new thread. A
 * worker drains the queue, waits, and on leaving lists its id so that another thread can join it.
 */
#include "platform/base/blocking_pool.hpp"

#include <algorithm>

#include "platform/base/named_thread.hpp"

namespace tolvo {

BlockingPool::~BlockingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

Result<void, std::string> BlockingPool::post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  // Queued jobs have already claimed idle threads: with 2 idle and 2 queued, a third job needs
  // another thread.
  if (idle_ > jobs_.size()) {
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return Ok{};
  }
  join_finished();
  if (threads_.size() >= max_threads_) {
    jobs_.push_back(std::move(job));
    return Ok{};
  }
  auto started = start_named_thread(thread_name_.c_str(), [this, job = std::move(job)]() mutable { work(std::move(job)); });
  if (!started) return Err(std::move(started).error());
  threads_.push_back(std::move(*started));
  return Ok{};
}

void BlockingPool::work(std::function<void()> first) {
  first();
  first = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait_for(lock, keep_alive_, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    // Empty after the wait means timeout or stopping; jobs still queued at stopping run first.
    if (jobs_.empty()) break;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
  // Joined by the next post or the destructor; this thread needs the lock no more.
  finished_.push_back(std::this_thread::get_id());
}

void BlockingPool::join_finished() {
  for (auto id : finished_) {
    auto thread = std::ranges::find(threads_, id, &std::thread::get_id);
    if (thread == threads_.end()) continue;
    thread->join();
    threads_.erase(thread);
  }
  finished_.clear();
}

}  // namespace tolvo
