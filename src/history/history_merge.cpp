/*
 * Keeps one entry per id, newest first: a repeat capture is merged with its old entry and moved to
 * the front, then the list is cut to its limit.
 */
#include "src/history/history_merge.hpp"

#include <algorithm>
#include <limits>

namespace tolvo::history {

void truncate_history(std::deque<HistoryEntry>& entries, std::size_t n) {
  // Drops from the back, where the oldest entries are.
  if (entries.size() > n) entries.resize(n);
}

HistoryEntry merge_history_entry(const HistoryEntry& old, HistoryEntry incoming) {
  HistoryEntry merged = std::move(incoming);
  // Stops at the maximum instead of wrapping to 0.
  if (old.captures < std::numeric_limits<std::uint32_t>::max()) merged.captures = old.captures + 1;
  else merged.captures = old.captures;
  // If the clock went back, the earlier time wins: 500 before and 400 now gives 400.
  merged.first_seen = std::min(old.first_seen, merged.last_seen);
  // An unverified reading doesn't overwrite a matched player's details; score and last_seen still
  // come from the new capture.
  if (!merged.verified && old.verified) {
    merged.username = old.username;
    merged.display_name = old.display_name;
    merged.user_id = old.user_id;
    merged.avatar_url = old.avatar_url;
    merged.created = old.created;
    merged.has_verified_badge = old.has_verified_badge;
    merged.is_banned = old.is_banned;
    merged.verified = true;
  }
  return merged;
}

void upsert_history_entry(std::deque<HistoryEntry>& entries, HistoryEntry incoming) {
  auto same = std::find_if(entries.begin(), entries.end(),
                           [&](const HistoryEntry& entry) { return entry.id == incoming.id; });
  if (same != entries.end()) {
    // Merge before erasing, since erase destroys the entry `same` points to.
    HistoryEntry merged = merge_history_entry(*same, std::move(incoming));
    entries.erase(same);
    entries.push_front(std::move(merged));
  } else {
    entries.push_front(std::move(incoming));
  }
  truncate_history(entries, HISTORY_LIMIT);
}

}  // namespace tolvo::history
