/*
 * Checks ordering, capacity and non-blocking posts of NotificationWorker by controlling when its
 * display finishes. GatedDisplay holds the worker's thread inside show() until open() is called,
 * so a test can fill the queue while nothing drains it. The display's counters and gate are shared
 * by both threads under one mutex, and one condition variable announces each change. The tests
 * wait for counts, not for time to pass, so they do not depend on speed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/notify/notification_worker.hpp"

namespace tolvo::notify {
namespace {

// A display that holds every notification at a gate until the test opens it, and records what it showed.
class GatedDisplay final : public NotificationDisplay {
 public:
  Result<void, std::string> show(const Notification& notification) override {
    std::unique_lock lock(mutex_);
    // Counted before the gate, so wait_entered() can tell that the worker has taken a notification
    // out of the queue. The wait below releases the mutex, which lets open() get in.
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    shown_.push_back(notification.title);
    changed_.notify_all();
    // Each show fails after it is recorded, so a worker that stopped at an error would never reach
    // the later counts.
    return Err{std::string("ignored by the worker")};
  }

  void open() {
    std::lock_guard lock(mutex_);
    // The gate never closes again, so later notifications pass straight through.
    open_ = true;
    changed_.notify_all();
  }
  void wait_entered(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return entered_ >= count; });
  }
  std::vector<std::string> wait_shown(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_.size() >= count; });
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  std::size_t entered_ = 0;
  std::vector<std::string> shown_;
};

struct WorkerWithGate {
  explicit WorkerWithGate(std::size_t capacity) {
    auto owned = std::make_unique<GatedDisplay>();
    // Taken before the move, since the worker owns the display from then on. The pointer is good
    // only as long as the worker lives.
    display = owned.get();
    worker = std::make_unique<NotificationWorker>(std::move(owned), capacity);
  }
  GatedDisplay* display;
  std::unique_ptr<NotificationWorker> worker;
};

Notification titled(std::string title) { return Notification{std::move(title), std::nullopt}; }

TEST(NotificationWorker, ShowsInPostingOrderAndIgnoresTheOutcome) {
  WorkerWithGate w(16);
  w.display->open();
  std::vector<std::string> posted;
  for (int i = 0; i < 10; ++i) {
    posted.push_back("n" + std::to_string(i));
    ASSERT_TRUE(w.worker->post(titled(posted.back())).ok());
  }
  EXPECT_EQ(w.display->wait_shown(10), posted);
}

TEST(NotificationWorker, WhatDoesNotFitBehindTheOneShownIsDropped) {
  WorkerWithGate w(3);
  ASSERT_TRUE(w.worker->post(titled("shown first")).ok());
  // Without this wait the first notification might still be in the queue; with a, b and c it would
  // make four for three places, and c could be refused.
  w.display->wait_entered(1);
  for (const char* title : {"a", "b", "c"}) ASSERT_TRUE(w.worker->post(titled(title)).ok());

  auto overflow = w.worker->post(titled("dropped"));
  ASSERT_FALSE(overflow.ok());
  EXPECT_EQ(overflow.error(), "3 notifications are already waiting");

  w.display->open();
  EXPECT_EQ(w.display->wait_shown(4), (std::vector<std::string>{"shown first", "a", "b", "c"}));
  // Four shown means that everything accepted so far has left the queue.
  ASSERT_TRUE(w.worker->post(titled("after")).ok()) << "room again once the queue drained";
  EXPECT_EQ(w.display->wait_shown(5).back(), "after");
}

TEST(NotificationWorker, BurstFromManyThreadsNeverBlocksAndKeepsEachPostersOrder) {
  WorkerWithGate w(NotificationWorker::default_capacity);
  constexpr int threads = 8;
  constexpr int per_thread = 2000;
  std::atomic<std::size_t> accepted{0};
  std::vector<std::thread> posters;
  // The display is stuck at its gate for the whole burst: a post that waited for room would hang here.
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        if (w.worker->post(titled(std::to_string(t) + ":" + std::to_string(i))).ok()) ++accepted;
      }
    });
  }
  for (auto& poster : posters) poster.join();
  // The queue holds default_capacity, and one more fits if the worker took the first notification
  // out during the burst. If it had not done so yet, exactly default_capacity are accepted, hence
  // the two bounds.
  EXPECT_LE(accepted.load(), NotificationWorker::default_capacity + 1);
  EXPECT_GE(accepted.load(), NotificationWorker::default_capacity);

  w.display->open();
  auto shown = w.display->wait_shown(accepted.load());
  EXPECT_EQ(shown.size(), accepted.load());
  // Starts at -1 so that post 0 counts as an advance.
  std::vector<int> last(threads, -1);
  for (const auto& title : shown) {
    int t = std::stoi(title.substr(0, title.find(':')));
    int i = std::stoi(title.substr(title.find(':') + 1));
    // Gaps are fine because refused posts are missing: 0, 1, 7 passes, while 1, 0 fails. A title
    // such as "3:17" means thread 3, post 17.
    EXPECT_GT(i, last[t]) << "posts of one thread appear in their order";
    last[t] = i;
  }
}

}  // namespace
}  // namespace tolvo::notify
