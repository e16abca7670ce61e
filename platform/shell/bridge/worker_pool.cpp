/*
 * Runs posted jobs on a fixed number of threads that share one queue, guarded by mutex_ and
 * signalled through wake_.
 */
#include "platform/shell/bridge/worker_pool.hpp"

namespace tolvo::shell {

WorkerPool::WorkerPool(std::size_t threads) {
  // With no threads at all, posted jobs would never run.
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping alone does not end a thread; it leaves only once the queue is empty, so jobs
      // posted before destruction still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs without the lock, so other threads can take or post jobs meanwhile, and the job
    // may post too.
    job();
  }
}

}  // namespace tolvo::shell
