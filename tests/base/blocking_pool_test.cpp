#include "platform/base/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <string>

namespace tolvo {
namespace {

using namespace std::chrono_literals;

// Slow jobs (a roster refresh, a name lookup of many seconds) hold their threads; a capture pressed
// meanwhile still starts at once.
TEST(BlockingPool, ANewJobNeverWaitsBehindBusyOnes) {
  std::latch release(1);
  std::promise<void> newest_ran;
  {
    BlockingPool pool("tolvo-test");
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(pool.post([&] { release.wait(); }).ok());
    ASSERT_TRUE(pool.post([&] { newest_ran.set_value(); }).ok());
    EXPECT_EQ(newest_ran.get_future().wait_for(5s), std::future_status::ready);
    release.count_down();
  }
}

TEST(BlockingPool, IdleThreadsAreReusedAndThoseThatEndedAreReplaced) {
  std::atomic<int> ran{0};
  BlockingPool pool("tolvo-test", 20ms);
  for (int round = 0; round < 3; ++round) {
    std::promise<void> done;
    ASSERT_TRUE(pool.post([&] {
      ++ran;
      done.set_value();
    }).ok());
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready) << round;
    if (round == 1) std::this_thread::sleep_for(100ms);  // the idle thread ends
  }
  EXPECT_EQ(ran.load(), 3);
}

TEST(BlockingPool, JobsGivenBeforeTheEndStillRun) {
  std::atomic<int> ran{0};
  {
    BlockingPool pool("tolvo-test");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(pool.post([&] {
      std::this_thread::sleep_for(1ms);
      ++ran;
    }).ok());
  }
  EXPECT_EQ(ran.load(), 20);
}

int threads_named(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

// Calls that all wait on a stalled server start no more threads than the cap; the rest wait in line, and
// every one of them runs once the first ones end.
TEST(BlockingPool, PastItsMostThreadsJobsWaitInLineAndNoneIsLost) {
  constexpr int most = 3, jobs = 10;
  std::latch release(1);
  std::atomic<int> running{0}, peak{0}, finished{0};
  std::promise<void> all_finished;
  BlockingPool pool("tolvo-capped", 10s, most);
  for (int i = 0; i < jobs; ++i) {
    ASSERT_TRUE(pool.post([&] {
      const int now = ++running;
      for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
      }
      release.wait();
      --running;
      if (++finished == jobs) all_finished.set_value();
    }).ok());
  }
  EXPECT_EQ(threads_named("tolvo-capped"), most);
  release.count_down();
  ASSERT_EQ(all_finished.get_future().wait_for(10s), std::future_status::ready) << finished.load() << " of " << jobs;
  EXPECT_LE(peak.load(), most);
}

}  // namespace
}  // namespace tolvo
