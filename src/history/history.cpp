/*
 * Guards the in-memory list: readers share the lock, changes take it alone.
 */
#include "src/history/history.hpp"

#include "src/history/history_merge.hpp"

namespace tolvo::history {

std::vector<HistoryEntry> History::snapshot() const {
  std::shared_lock lock(mutex_);
  // Returns a copy made under the lock, so callers can save or send it without holding up other
  // threads.
  return {entries_.begin(), entries_.end()};
}

void History::upsert(HistoryEntry entry) {
  std::unique_lock lock(mutex_);
  upsert_history_entry(entries_, std::move(entry));
}

void History::forget(std::string_view id) {
  std::unique_lock lock(mutex_);
  std::erase_if(entries_, [&](const HistoryEntry& entry) { return entry.id == id; });
}

void History::clear() {
  std::unique_lock lock(mutex_);
  entries_.clear();
}

}  // namespace tolvo::history
