// The capture history as a queue, newest first: how a capture is merged in and how long the list grows.
#pragma once

#include <cstddef>
#include <deque>

#include "src/history/history_entry.hpp"

namespace tolvo::history {

inline constexpr std::size_t HISTORY_LIMIT = 100;

// Keeps the first `n` entries.
void truncate_history(std::deque<HistoryEntry>& entries, std::size_t n);

// What a capture makes of an earlier entry with the same id: one more capture, the new score and time,
// and the new profile unless the new reading had no matched user and the old one had.
HistoryEntry merge_history_entry(const HistoryEntry& old, HistoryEntry incoming);

// Moves the first entry with the capture's id (merged) or the capture itself to the front, then cuts the
// queue to HISTORY_LIMIT.
void upsert_history_entry(std::deque<HistoryEntry>& entries, HistoryEntry incoming);

}  // namespace tolvo::history
