// Commands whose work arrives with the capture pipeline, the overlay, the tray panel and the updater. They
// read and check their arguments as the finished commands will, so a page gets the same rejections, and
// then answer E_RUNTIME: nothing pretends to have happened.
#include <cmath>

#include "src/commands/command_handlers.hpp"
#include "src/ocr/username.hpp"

namespace tolvo::commands::handlers {
namespace {

void not_built(const CommandReply& reply, std::string_view what) {
  answer_error(reply, AppError::runtime(std::string(what) + " is not built into this version yet"));
}

constexpr std::string_view no_capture = "the capture pipeline";
constexpr std::string_view no_overlay = "the overlay";
constexpr std::string_view no_panel = "the tray panel";
constexpr std::string_view no_updater = "the updater";

// A size that is NaN or infinite is refused once every argument has been read.
Result<void, AppError> check_size(double size) {
  if (!std::isfinite(size)) return Err{AppError::runtime("that size is not a number")};
  return Ok{};
}

}  // namespace

void run_capture(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_capture); }

void resize_overlay(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto height = args.required<double>("height");
  if (!height) return reply.reject(height.error());
  auto left = args.required<bool>("left");
  if (!left) return reply.reject(left.error());
  auto right = args.required<bool>("right");
  if (!right) return reply.reject(right.error());
  if (auto checked = check_size(*height); !checked) return answer_error(reply, checked.error());
  not_built(reply, no_overlay);
}

void dismiss_overlay(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_overlay); }

void hold_overlay(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_overlay); }

void select_alternate(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto username = args.required<std::string>("username");
  if (!username) return reply.reject(username.error());
  if (!ocr::is_valid_username(*username)) return answer_error(reply, AppError::runtime("that username is not valid"));
  not_built(reply, no_overlay);
}

void overlay_state(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_overlay); }

void resize_panel(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto height = args.required<double>("height");
  if (!height) return reply.reject(height.error());
  if (auto checked = check_size(*height); !checked) return answer_error(reply, checked.error());
  not_built(reply, no_panel);
}

void hide_panel(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_panel); }

void check_update(CommandContext&, const CommandCall&, const CommandReply& reply) { not_built(reply, no_updater); }

void install_update(CommandContext&, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto progress = args.required<std::string>("progress");
  if (!progress) return reply.reject(progress.error());
  not_built(reply, no_updater);
}

}  // namespace tolvo::commands::handlers
