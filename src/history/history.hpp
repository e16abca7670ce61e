// The capture history held in memory: a queue of entries, newest first, behind a read-write lock that
// guards every read and change and is never held during file work, and the lock that makes whole saves
// run one after another.
#pragma once

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "src/history/history_entry.hpp"

namespace tolvo::history {

class History {
 public:
  explicit History(std::deque<HistoryEntry> entries = {}) : entries_(std::move(entries)) {}
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A copy of all entries, newest first.
  std::vector<HistoryEntry> snapshot() const;

  // Merges one capture in (see upsert_history_entry).
  void upsert(HistoryEntry entry);
  // Removes every entry with this id.
  void forget(std::string_view id);
  void clear();

  // Held by a save from its snapshot to its event, so the last file written and the last event sent hold
  // the newest list.
  std::mutex& save_lock() { return save_lock_; }

 private:
  mutable std::shared_mutex mutex_;
  std::deque<HistoryEntry> entries_;
  std::mutex save_lock_;
};

}  // namespace tolvo::history
