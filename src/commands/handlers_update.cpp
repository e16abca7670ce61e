// The self-update commands. Both block for their whole transfer, each on a thread of its own (asynchronous
// commands never wait behind one another), so a stalled update server holds back no other command.
#include "src/commands/command_handlers.hpp"
#include "src/updates/update_commands.hpp"

namespace tolvo::commands::handlers {
namespace {

const AppError not_set_up = AppError::runtime("update failed: the updater is not set up in this program");

}  // namespace

void check_update(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  if (context.updates == nullptr) return answer_error(reply, not_set_up);
  auto offered = updates::check_update(*context.updates);
  if (!offered) return answer_error(reply, offered.error());
  if (!*offered) return answer_null(reply);
  reply.resolve_json(json::Value(**offered).dump());
}

void install_update(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto progress = args.required<std::string>("progress");
  if (!progress) return reply.reject(progress.error());
  if (!call.channel) return reply.reject("invalid args `progress` for command `install_update`: expected a channel");
  auto channel = call.channel("progress");
  if (!channel) return reply.reject(channel.error());
  if (context.updates == nullptr) return answer_error(reply, not_set_up);

  auto outcome = updates::install_update(*context.updates, *channel);
  if (!outcome) return answer_error(reply, outcome.error());
  // A restart that returned was only recorded; the program that would answer is gone either way.
  if (*outcome == updates::InstallOutcome::no_update) answer_null(reply);
}

}  // namespace tolvo::commands::handlers
