// Settings and keybind commands.
#include "src/commands/command_handlers.hpp"
#include "src/config/keybind_commands.hpp"
#include "src/config/settings_update.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::commands::handlers {
namespace {

// KeybindContext holds references, so the result is valid only while the CommandContext it was
// built from is alive. Each handler below builds one for a single call and keeps none.
config::KeybindContext keybind_context(CommandContext& context) {
  return {context.states.get<state::AppState>().keybinds, context.paths, context.shortcuts};
}

// A conflict is not an error at this level: a KeybindChange that reports one is resolved as JSON
// just like a successful change. Only an AppError, such as a bad id or a failed write, goes to
// answer_error.
void answer_change(const CommandReply& reply, const Result<config::KeybindChange, AppError>& change) {
  if (!change) return answer_error(reply, change.error());
  reply.resolve_json(config::serialize_keybind_change(*change));
}

}  // namespace

void update_settings(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto requested = args.required<config::Settings>("settings");
  // An argument that cannot be read ends in reply.reject, while a failure of the work itself goes
  // through answer_error below. The other handlers keep the same split.
  if (!requested) return reply.reject(requested.error());
  auto& app = context.states.get<state::AppState>();
  // The request is moved away here, so the reply has to be built from the record that comes back.
  auto stored = config::update_settings(app.settings, std::move(*requested), context.settings_effects);
  if (!stored) return answer_error(reply, stored.error());
  reply.resolve_json(config::serialize_settings(*stored));
}

void save_capture_keybind(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  // The id may be absent, and that is a case of its own: config::save_capture_keybind then adds a
  // new keybind instead of changing an existing one.
  auto id = args.optional<std::string>("id");
  if (!id) return reply.reject(id.error());
  auto combo = args.required<std::string>("combo");
  if (!combo) return reply.reject(combo.error());
  answer_change(reply, config::save_capture_keybind(keybind_context(context), *id, *combo));
}

void delete_capture_keybind(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto id = args.required<std::string>("id");
  if (!id) return reply.reject(id.error());
  // A well-formed id that matches no keybind is still answered with a KeybindChange, not an error.
  answer_change(reply, config::delete_capture_keybind(keybind_context(context), *id));
}

// The arguments are read in the order id, name, platform, and the first one that fails decides the
// rejection. Nothing is changed before all three have been read.
void label_capture_keybind(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto id = args.required<std::string>("id");
  if (!id) return reply.reject(id.error());
  auto name = args.required<std::string>("name");
  if (!name) return reply.reject(name.error());
  auto platform = args.required<config::KeybindPlatform>("platform");
  if (!platform) return reply.reject(platform.error());
  answer_change(reply, config::label_capture_keybind(keybind_context(context), *id, *name, *platform));
}

void promote_capture_keybind(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto id = args.required<std::string>("id");
  if (!id) return reply.reject(id.error());
  // The reply carries the whole keybind record, so the page also sees which keybind lost the
  // primary flag.
  answer_change(reply, config::promote_capture_keybind(keybind_context(context), *id));
}

void save_global_keybind(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  // The action is already a GlobalAction once this succeeds, so config::save_global_keybind has
  // only the form of the combination left to check.
  auto action = args.required<config::GlobalAction>("action");
  if (!action) return reply.reject(action.error());
  auto combo = args.required<std::string>("combo");
  if (!combo) return reply.reject(combo.error());
  answer_change(reply, config::save_global_keybind(keybind_context(context), *action, *combo));
}

}  // namespace tolvo::commands::handlers
