/*
 * Connects command names to their handlers through one static table. dispatch_command finds the
 * entry for a call and runs its handler on the calling thread. It doesn't look at the entry's run
 * kind, so the caller has to read that through find_command or command_table and choose the thread
 * before dispatching.
 */
#include "src/commands/dispatch.hpp"

#include <algorithm>

#include "src/commands/command_handlers.hpp"

namespace tolvo::commands {
namespace {

struct Entry {
  CommandInfo info;
  handlers::Handler handler;
};

constexpr CommandRuns D = CommandRuns::dispatch;
constexpr CommandRuns R = CommandRuns::runtime;

// Change command_count together with the rows: too many rows don't compile, but too few leave
// entries with an empty name and a null handler. The static is built on first use, and C++
// guarantees that concurrent first calls build it once.
const std::array<Entry, command_count>& entries() {
  static const std::array<Entry, command_count> table{{
      {{"snapshot", R}, handlers::snapshot},
      {{"update_settings", D}, handlers::update_settings},
      {{"save_capture_keybind", D}, handlers::save_capture_keybind},
      {{"delete_capture_keybind", D}, handlers::delete_capture_keybind},
      {{"label_capture_keybind", D}, handlers::label_capture_keybind},
      {{"promote_capture_keybind", D}, handlers::promote_capture_keybind},
      {{"save_global_keybind", D}, handlers::save_global_keybind},
      {{"run_capture", D}, handlers::run_capture},
      {{"resize_overlay", D}, handlers::resize_overlay},
      {{"dismiss_overlay", D}, handlers::dismiss_overlay},
      {{"hold_overlay", D}, handlers::hold_overlay},
      {{"select_alternate", D}, handlers::select_alternate},
      {{"show_main", D}, handlers::show_main},
      {{"resize_panel", D}, handlers::resize_panel},
      {{"hide_panel", D}, handlers::hide_panel},
      {{"quit_app", D}, handlers::quit_app},
      {{"history", D}, handlers::history},
      {{"forget_history_entry", D}, handlers::forget_history_entry},
      {{"clear_history", D}, handlers::clear_history},
      {{"session_token", R}, handlers::session_token},
      {{"overlay_state", D}, handlers::overlay_state},
      {{"concealed", D}, handlers::concealed},
      {{"set_presence", D}, handlers::set_presence},
      {{"clear_presence", D}, handlers::clear_presence},
      {{"refresh_presence", D}, handlers::refresh_presence},
      {{"store_session_token", R}, handlers::store_session_token},
      {{"diagnostic_log", D}, handlers::diagnostic_log},
      {{"open_log_folder", D}, handlers::open_log_folder},
      {{"watch_roster", D}, handlers::watch_roster},
      {{"notify", D}, handlers::notify},
      {{"check_update", R}, handlers::check_update},
      {{"install_update", R}, handlers::install_update},
  }};
  return table;
}

// The pointer leads into the static table, so it stays valid after the call; null means no such
// name.
const Entry* find_entry(std::string_view name) {
  const auto& table = entries();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return entry.info.name == name; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

// Copied once from entries(), in the same order, so the public list can't drift from the handler
// table. The names are views of string literals, so the copies don't dangle.
const std::array<CommandInfo, command_count>& command_table() {
  static const std::array<CommandInfo, command_count> infos = [] {
    std::array<CommandInfo, command_count> out{};
    std::transform(entries().begin(), entries().end(), out.begin(), [](const Entry& entry) { return entry.info; });
    return out;
  }();
  return infos;
}

std::optional<CommandInfo> find_command(std::string_view name) {
  const Entry* entry = find_entry(name);
  if (!entry) return std::nullopt;
  return entry->info;
}

bool dispatch_command(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Entry* entry = find_entry(call.command);
  // Returns before reply is touched, which leaves the caller to complete the call.
  if (!entry) return false;
  entry->handler(context, call, reply);
  return true;
}

}  // namespace tolvo::commands
