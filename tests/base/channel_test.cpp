/*
 * Exercises the channel that make_channel creates: a sender half that can be copied and a receiver
 * half read through try_recv, recv and recv_until. A test closes an endpoint by moving it into a
 * local of an inner block, whose end destroys it. The two errors are kept apart: empty while a
 * sender still lives, disconnected once none does and the queue is drained. Threads are used where
 * a receive has to block first and be woken by a message or by the last sender going.
 */
#include "platform/base/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tolvo::channel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Channel, DeliversInOrderSent) {
  auto [tx, rx] = make_channel<int>();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tx.send(i));
  for (int i = 0; i < 5; ++i) {
    auto got = rx.try_recv();
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, i);
  }
  auto empty = rx.try_recv();
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), RecvError::empty);
}

TEST(Channel, EveryMessageOfManySendersArrives) {
  auto [tx, rx] = make_channel<int>();
  constexpr int per_thread = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The lambda copies the sender, so each thread holds its own. With t * per_thread + i, thread
    // 2 sends 2000 to 2999 and no two threads send the same number.
    threads.emplace_back([sender = tx, t] {
      for (int i = 0; i < per_thread; ++i) ASSERT_TRUE(sender.send(t * per_thread + i));
    });
  }
  { auto dropped = std::move(tx); }
  std::set<int> seen;
  std::vector<int> last_of_thread(4, -1);
  // Only an error ends this loop, so the test's own sender must be gone before it: with that one
  // alive, recv would keep waiting after the last message.
  for (;;) {
    auto got = rx.recv();
    if (!got.ok()) {
      EXPECT_EQ(got.error(), RecvError::disconnected);
      break;
    }
    // Integer division gives back the sending thread: 2345 / 1000 is 2.
    int thread = *got / per_thread;
    EXPECT_GT(*got, last_of_thread[thread]) << "one sender's messages keep their order";
    last_of_thread[thread] = *got;
    seen.insert(*got);
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(seen.size(), 4u * per_thread);
}

TEST(Channel, ClosesOnlyAfterEveryCopyOfTheSenderIsGoneAndTheQueueIsDrained) {
  auto [tx, rx] = make_channel<std::string>();
  auto copy = tx;
  ASSERT_TRUE(tx.send("a"));
  { auto dropped = std::move(tx); }
  EXPECT_EQ(rx.try_recv().value(), "a");
  EXPECT_EQ(rx.try_recv().error(), RecvError::empty) << "a copy still sends";
  ASSERT_TRUE(copy.send("b"));
  { auto dropped = std::move(copy); }
  EXPECT_EQ(rx.recv().value(), "b") << "queued messages outlive the senders";
  EXPECT_EQ(rx.recv().error(), RecvError::disconnected);
  EXPECT_EQ(rx.try_recv().error(), RecvError::disconnected);
  EXPECT_EQ(rx.recv_until(Clock::now() + 1h).error(), RecvError::disconnected);
}

TEST(Channel, BlockedReceiverWakesWhenTheLastSenderGoes) {
  auto [tx, rx] = make_channel<int>();
  // The lambda is mutable because a sender captured by value could not otherwise be moved from in
  // the body.
  std::thread dropper([sender = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    auto dropped = std::move(sender);
  });
  EXPECT_EQ(rx.recv().error(), RecvError::disconnected);
  dropper.join();
}

TEST(Channel, BlockedReceiverWakesForAMessageBeforeItsDeadline) {
  auto [tx, rx] = make_channel<int>();
  std::thread sender([&tx] {
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(tx.send(7));
  });
  auto got = rx.recv_until(Clock::now() + 1h);
  sender.join();
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 7);
}

TEST(Channel, ReceiveWithDeadlineReturnsEmptyOnlyOnceTheDeadlineHasPassed) {
  auto [tx, rx] = make_channel<int>();
  // tx stays in scope for the whole test, so the timeout is reported as empty and not as
  // disconnected.
  auto deadline = Clock::now() + 30ms;
  auto got = rx.recv_until(deadline);
  EXPECT_GE(Clock::now(), deadline);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), RecvError::empty);
}

TEST(Channel, ReceiveWithPassedDeadlineStillTakesAQueuedMessage) {
  auto [tx, rx] = make_channel<int>();
  ASSERT_TRUE(tx.send(3));
  auto got = rx.recv_until(Clock::now() - 1s);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 3);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = make_channel<int>();
  ASSERT_TRUE(tx.send(1));
  { auto dropped = std::move(rx); }
  EXPECT_FALSE(tx.send(2));
  auto moved = std::move(tx);
  EXPECT_FALSE(tx.send(3)) << "a moved-from sender sends nothing";  // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(moved.send(4));
}

TEST(Channel, AssignedSenderReleasesItsOldChannel) {
  auto [tx_a, rx_a] = make_channel<int>();
  auto [tx_b, rx_b] = make_channel<int>();
  // tx_a was the only sender of the first channel, so overwriting it closes that channel, and from
  // here both senders feed rx_b.
  tx_a = tx_b;
  EXPECT_EQ(rx_a.try_recv().error(), RecvError::disconnected);
  ASSERT_TRUE(tx_a.send(5));
  EXPECT_EQ(rx_b.try_recv().value(), 5);
}

}  // namespace
}  // namespace tolvo::channel
