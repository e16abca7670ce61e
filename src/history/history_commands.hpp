// The history commands that change the list. Each saves, sends the list to the main window, and replies
// the list as it is afterwards. (The command that only lists the history replies History::snapshot.)
#pragma once

#include <string>
#include <vector>

#include "src/history/history_store.hpp"

namespace tolvo::history {

// An id that breaks the keybind id rule is no error: the list comes back unchanged, and nothing is saved
// or sent.
std::vector<HistoryEntry> forget_history_entry(const HistoryContext& context, const std::string& id);

std::vector<HistoryEntry> clear_history(const HistoryContext& context);

}  // namespace tolvo::history
