// A small in-memory map whose entries expire. Reads and inserts each hold the map's own mutex briefly and
// never during network traffic. A full map makes room before an insert: first every expired entry goes,
// then, if still full, the one that expires first.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tolvo::cache {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

inline SteadyNow steady_now() {
  return [] { return std::chrono::steady_clock::now(); };
}

template <class K, class V>
class TtlMap {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit TtlMap(std::size_t capacity, SteadyNow now = steady_now()) : capacity_(capacity), now_(std::move(now)) {}
  TtlMap(const TtlMap&) = delete;
  TtlMap& operator=(const TtlMap&) = delete;

  // A copy of the live value; none on a miss. An entry counts as absent from its expiry instant on.
  std::optional<V> get(const K& key) {
    const TimePoint now = now_();
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    if (now < found->second.expiry) return found->second.value;
    entries_.erase(found);
    return std::nullopt;
  }

  void insert(const K& key, V value, std::chrono::seconds ttl) {
    const TimePoint now = now_();
    std::lock_guard lock(mutex_);
    // Room is made before every insert, also one that replaces a key, so that key may be the one to go.
    if (!entries_.empty() && entries_.size() >= capacity_) make_room(now);
    entries_.insert_or_assign(key, Entry{std::move(value), now + ttl});
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    V value;
    TimePoint expiry;
  };

  void make_room(TimePoint now) {
    std::erase_if(entries_, [&](const auto& item) { return item.second.expiry <= now; });
    if (entries_.size() < capacity_) return;
    auto earliest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.expiry < earliest->second.expiry) earliest = it;
    }
    entries_.erase(earliest);
  }

  const std::size_t capacity_;
  const SteadyNow now_;
  mutable std::mutex mutex_;
  std::unordered_map<K, Entry> entries_;
};

}  // namespace tolvo::cache
