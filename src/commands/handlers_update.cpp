// The self-update commands. Until the work arrives, each reads and checks its arguments as the finished command will,
// then answers E_RUNTIME: nothing pretends to have happened.
#include "src/commands/command_handlers.hpp"

namespace tolvo::commands::handlers {
namespace {

void not_built(const CommandReply& reply, std::string_view what) {
  answer_error(reply, AppError::runtime(std::string(what) + " is not built into this version yet"));
}

constexpr std::string_view what = "the updater";

}  // namespace

void check_update(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, what); }

void install_update(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto progress = args.required<std::string>("progress");
  if (!progress) return reply.reject(progress.error());
  not_built(reply, what);
}

}  // namespace tolvo::commands::handlers
