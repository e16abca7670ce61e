#include "platform/base/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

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

}  // namespace
}  // namespace tolvo
