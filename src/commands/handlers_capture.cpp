// The capture command. Until the work arrives, each reads and checks its arguments as the finished command will,
// then answers E_RUNTIME: nothing pretends to have happened.
#include "src/commands/command_handlers.hpp"

namespace tolvo::commands::handlers {
namespace {

void not_built(const CommandReply& reply, std::string_view what) {
  answer_error(reply, AppError::runtime(std::string(what) + " is not built into this version yet"));
}

constexpr std::string_view what = "the capture pipeline";

}  // namespace

void run_capture(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, what); }

}  // namespace tolvo::commands::handlers
