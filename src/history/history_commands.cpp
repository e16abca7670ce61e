/*
 * Each command changes the list, saves it, then takes a fresh snapshot for the reply, which can
 * therefore include a capture another thread merged during the save.
 */
#include "src/history/history_commands.hpp"

#include "src/config/keybind_rules.hpp"

namespace tolvo::history {

std::vector<HistoryEntry> forget_history_entry(const HistoryContext& context, const std::string& id) {
  if (!config::check_keybind_id(id).ok()) return context.history.snapshot();
  context.history.forget(id);
  save_history(context);
  return context.history.snapshot();
}

std::vector<HistoryEntry> clear_history(const HistoryContext& context) {
  context.history.clear();
  save_history(context);
  return context.history.snapshot();
}

}  // namespace tolvo::history
