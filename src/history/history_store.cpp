/*
 * Keeps the history in memory, the file and the window in step. A change is merged in memory
 * first, then one snapshot is both written and sent, so the window shows the list that went to
 * disk.
 */
#include "src/history/history_store.hpp"

#include "src/config/store/file_store.hpp"
#include "src/diagnostics/log.hpp"
#include "src/history/history_merge.hpp"

namespace tolvo::history {

std::deque<HistoryEntry> load_history(const paths::AppPaths& paths) {
  Archive archive = config::load_json_or_default(paths, history_file, Archive{});
  std::deque<HistoryEntry> entries(std::make_move_iterator(archive.entries.begin()),
                                   std::make_move_iterator(archive.entries.end()));
  truncate_history(entries, HISTORY_LIMIT);
  return entries;
}

void save_history(const HistoryContext& context) {
  // Held from the snapshot to the send. Without it, two saves at once could let the older list
  // overwrite the newer in the file.
  std::lock_guard saving(context.history.save_lock());
  Archive archive{context.history.snapshot()};
  if (auto written = config::write_json_file(context.paths, history_file, archive); !written) {
    diagnostics::warn(history_target, "could not save history: " + fmt_app_error(written.error()));
  }
  context.events.emit_to(history_window, history_event, serialize_history(archive.entries));
}

void record_history_entry(const HistoryContext& context, HistoryEntry entry) {
  context.history.upsert(std::move(entry));
  save_history(context);
}

}  // namespace tolvo::history
