// The overlay commands. Until the work arrives, each reads and checks its arguments as the finished command will,
// then answers E_RUNTIME: nothing pretends to have happened.
#include "src/commands/command_handlers.hpp"
#include "src/ocr/username.hpp"

namespace tolvo::commands::handlers {
namespace {

void not_built(const CommandReply& reply, std::string_view what) {
  answer_error(reply, AppError::runtime(std::string(what) + " is not built into this version yet"));
}

constexpr std::string_view what = "the overlay";

}  // namespace

void resize_overlay(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto height = args.required<double>("height");
  if (!height) return reply.reject(height.error());
  auto left = args.required<bool>("left");
  if (!left) return reply.reject(left.error());
  auto right = args.required<bool>("right");
  if (!right) return reply.reject(right.error());
  if (auto checked = check_size(*height); !checked) return answer_error(reply, checked.error());
  not_built(reply, what);
}

void dismiss_overlay(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, what); }

void hold_overlay(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, what); }

void select_alternate(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto username = args.required<std::string>("username");
  if (!username) return reply.reject(username.error());
  if (!ocr::is_valid_username(*username)) return answer_error(reply, AppError::runtime("that username is not valid"));
  not_built(reply, what);
}

void overlay_state(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, what); }

}  // namespace tolvo::commands::handlers
