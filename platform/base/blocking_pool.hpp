// Threads for blocking work that grow with the demand: a job starts at once, on an idle thread or on a
// new one, and never waits behind other jobs, until the pool holds its most threads; further jobs then wait
// in line for the first thread to come free. A thread left idle for the keep-alive time ends.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo {

class BlockingPool {
 public:
  static constexpr std::size_t no_limit = std::numeric_limits<std::size_t>::max();

  // `thread_name`: at most 15 bytes. `max_threads`: at least 1.
  explicit BlockingPool(std::string thread_name, std::chrono::milliseconds keep_alive = std::chrono::seconds(10),
                        std::size_t max_threads = no_limit)
      : thread_name_(std::move(thread_name)), keep_alive_(keep_alive), max_threads_(std::max<std::size_t>(max_threads, 1)) {}
  ~BlockingPool();  // runs the jobs already given, then joins every thread
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // The system's reason when no thread was idle, the pool was below its most threads and no new one could
  // start; the job is then dropped.
  Result<void, std::string> post(std::function<void()> job);

 private:
  void work(std::function<void()> first);
  void join_finished();  // with the lock held

  std::string thread_name_;
  std::chrono::milliseconds keep_alive_;
  std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Below the most threads, never longer than `idle_`: each waiting job has an idle thread that will take it.
  // At the most, the rest wait for a busy thread to finish its job.
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> finished_;
};

}  // namespace tolvo
