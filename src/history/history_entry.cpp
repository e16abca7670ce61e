/*
 * Supplies the id, timestamp and JSON form of history entries.
 */
#include "src/history/history_entry.hpp"

#include "platform/base/ascii.hpp"

namespace tolvo::history {

std::string history_id(std::string_view username) { return ascii::to_lower(username); }

std::uint64_t unix_seconds(std::chrono::system_clock::time_point at) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  // Without the clamp a negative count would wrap to a huge unsigned number. Fractions are
  // dropped: 1.9 seconds gives 1.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::string serialize_history(const std::vector<HistoryEntry>& entries) { return json::write(entries); }

}  // namespace tolvo::history
