// An unbounded channel between threads: any number of senders, one receiver. A send never waits; it fails
// only once the receiver is gone. The receiver is told the channel is closed once every sender is gone
// and every queued message has been taken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/result.hpp"

namespace tolvo::channel {

enum class RecvError {
  empty,         // nothing queued now (try_recv) or by the deadline (recv_until)
  disconnected,  // every sender is gone and the queue is drained
};

namespace detail {

template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<T> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace detail

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : shared_(other.shared_) {
    if (shared_) {
      std::lock_guard lock(shared_->mutex);
      ++shared_->senders;
    }
  }
  Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~Sender() { release(); }

  // False when the receiver is gone (or this sender was moved from); the value is dropped then.
  [[nodiscard]] bool send(T value) const {
    if (!shared_) return false;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->receiver_alive) return false;
      shared_->queue.push_back(std::move(value));
    }
    shared_->arrived.notify_one();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  void release() {
    if (!shared_) return;
    bool last;
    {
      std::lock_guard lock(shared_->mutex);
      last = --shared_->senders == 0;
    }
    if (last) shared_->arrived.notify_all();
    shared_.reset();
  }

  std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits as long as it takes; fails only with `disconnected`.
  Result<T, RecvError> recv() {
    std::unique_lock lock(shared_->mutex);
    shared_->arrived.wait(lock, [&] { return ready(); });
    return take(lock);
  }

  // Waits until the deadline at most; a message already queued is taken even when the deadline has passed.
  template <class Clock, class Duration>
  Result<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock lock(shared_->mutex);
    while (!ready()) {
      if (Clock::now() >= deadline) return Err{RecvError::empty};
      shared_->arrived.wait_until(lock, deadline);
    }
    return take(lock);
  }

  Result<T, RecvError> try_recv() {
    std::unique_lock lock(shared_->mutex);
    if (!ready()) return Err{RecvError::empty};
    return take(lock);
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  bool ready() const { return !shared_->queue.empty() || shared_->senders == 0; }

  Result<T, RecvError> take(std::unique_lock<std::mutex>&) {
    if (shared_->queue.empty()) return Err{RecvError::disconnected};
    T value = std::move(shared_->queue.front());
    shared_->queue.pop_front();
    return value;
  }

  void close() {
    if (!shared_) return;
    std::deque<T> dropped;  // destroyed after the lock is released
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_alive = false;
      dropped.swap(shared_->queue);
    }
    shared_.reset();
  }

  std::shared_ptr<detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace tolvo::channel
