// Commands of the application itself: its windows, history, logs, presence, roster and notifications.
#include "platform/json/codec.hpp"
#include "src/commands/command_handlers.hpp"
#include "src/commands/conceal_state.hpp"
#include "src/commands/notify.hpp"
#include "src/diagnostics/log_commands.hpp"
#include "src/history/history_commands.hpp"
#include "src/players/watch_roster.hpp"
#include "src/presence/presence.hpp"
#include "src/state/managed_names.hpp"

namespace tolvo::commands::handlers {
namespace {

// Built anew for each command that changes the history; the plain history command needs only the
// store.
history::HistoryContext history_context(CommandContext& context) {
  return {context.states.get<history::History>(), context.paths, context.history_events};
}

// Shared by the three history commands, so the page receives the same JSON shape, a list of
// entries, from each.
void answer_history(const CommandReply& reply, const std::vector<history::HistoryEntry>& entries) {
  reply.resolve_json(json::write(entries));
}

}  // namespace

// For errors from a command's own work. Argument errors skip this and go to reply.reject with the
// text from Args unchanged.
void answer_error(const CommandReply& reply, const AppError& error) { reply.reject(to_ipc_error(error)); }

// For commands with no result: resolve_json takes JSON text, so the answer is the literal null,
// not an empty string.
void answer_null(const CommandReply& reply) { reply.resolve_json("null"); }

void show_main(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  context.shell.focus_main_window();
  answer_null(reply);
}

// The reply follows the exit request, so exit has to return before the call can be completed.
void quit_app(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  context.shell.exit(0);
  answer_null(reply);
}

void history(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  answer_history(reply, context.states.get<history::History>().snapshot());
}

void forget_history_entry(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto id = args.required<std::string>("id");
  // The return keeps the call to one completion and keeps *id from being read when decoding
  // failed.
  if (!id) return reply.reject(id.error());
  // Before ::, C++ looks up only namespaces, types and templates of types, so the function named
  // history above doesn't hide the namespace.
  answer_history(reply, history::forget_history_entry(history_context(context), *id));
}

void clear_history(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  answer_history(reply, history::clear_history(history_context(context)));
}

void concealed(CommandContext&, const CommandCall&, const CommandReply& reply) {
  // Undecided answers false just as shown does, so a page asking before the first report is told
  // the overlay isn't concealed.
  reply.resolve_json(LAST_CONCEAL_STATE.load() == conceal_concealed ? "true" : "false");
}

void set_presence(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto update = args.required<presence::PresenceUpdate>("update");
  if (!update) return reply.reject(update.error());
  // Reached only once the whole update has decoded, so a malformed argument leaves the presence
  // untouched.
  presence::set_presence(context.states.get<presence::Presence>(), std::move(*update));
  answer_null(reply);
}

void clear_presence(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  presence::clear_presence(context.states.get<presence::Presence>());
  answer_null(reply);
}

void refresh_presence(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  presence::refresh_presence(context.states.get<presence::Presence>());
  answer_null(reply);
}

void diagnostic_log(CommandContext&, const CommandCall&, const CommandReply& reply) {
  // Passed on without json::write, so the callee has to return finished JSON text.
  reply.resolve_json(diagnostics::diagnostic_log());
}

void open_log_folder(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  auto opened = diagnostics::open_log_folder(context.paths, context.opener);
  if (!opened) return answer_error(reply, opened.error());
  answer_null(reply);
}

void watch_roster(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto api = args.required<std::string>("api");
  if (!api) return reply.reject(api.error());
  // Read after api, so a call with both arguments bad is rejected for api. A missing or null
  // guildId is accepted and passed on as none.
  auto guild_id = args.optional<std::string>("guildId");
  if (!guild_id) return reply.reject(guild_id.error());
  auto watched = players::watch_roster(context.states.get<players::Players>(), *api, *guild_id);
  if (!watched) return answer_error(reply, watched.error());
  answer_null(reply);
}

void notify(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto title = args.required<std::string>("title");
  if (!title) return reply.reject(title.error());
  auto body = args.optional<std::string>("body");
  if (!body) return reply.reject(body.error());
  auto source = args.optional<std::string>("source");
  if (!source) return reply.reject(source.error());
  // The qualifier is needed because a plain notify would find this handler first. All three
  // arguments have decoded by now, so a bad source means no notification is attempted.
  commands::notify(context.notifier, *title, *body, *source);
  answer_null(reply);
}

}  // namespace tolvo::commands::handlers
