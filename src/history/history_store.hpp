// history.json and the history event: every change of the history is saved whole at once and sent to the
// main window.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/paths/app_paths.hpp"
#include "src/history/history.hpp"

namespace tolvo::history {

inline constexpr std::string_view history_target = "tolvo_ondel_lib::history";
inline constexpr std::string_view history_event = "ondel://history";
inline constexpr std::string_view history_window = "main";

// Reaches the desktop shell's windows.
class HistoryEvents {
 public:
  virtual ~HistoryEvents() = default;
  // Sends `event` with a JSON payload to one window. Must not wait for the main thread: saves run on
  // capture workers while a command on the main thread may be waiting for the same save lock. A failed
  // send is dropped.
  virtual void emit_to(std::string_view window, std::string_view event, const std::string& payload) = 0;
};

// What the history's saves and commands work on.
struct HistoryContext {
  History& history;
  const paths::AppPaths& paths;
  HistoryEvents& events;
};

// history.json cut to HISTORY_LIMIT entries, or an empty history when it is missing or unreadable.
// Nothing is written.
std::deque<HistoryEntry> load_history(const paths::AppPaths& paths);

// Writes the whole list to history.json and sends it to the main window. Never fails: a failed write is
// logged and the list is sent all the same.
void save_history(const HistoryContext& context);

// Merges one capture into the history and saves. The capture job calls this only while keepHistory is on.
void record_history_entry(const HistoryContext& context, HistoryEntry entry);

}  // namespace tolvo::history
