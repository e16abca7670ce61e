// A value behind a read-write lock that is only ever copied out whole or replaced whole, so readers never
// hold the lock while they use the value and never see a mix of old and new fields.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tolvo {

template <class T>
class RwCell {
 public:
  explicit RwCell(T value = T{}) : value_(std::move(value)) {}
  RwCell(const RwCell&) = delete;
  RwCell& operator=(const RwCell&) = delete;

  T read() const {
    std::shared_lock lock(mutex_);
    return value_;
  }

  void replace(T value) {
    std::unique_lock lock(mutex_);
    value_ = std::move(value);
  }

  // Replaces the value and gives back the one it held.
  T exchange(T value) {
    std::unique_lock lock(mutex_);
    return std::exchange(value_, std::move(value));
  }

 private:
  mutable std::shared_mutex mutex_;
  T value_;
};

}  // namespace tolvo
