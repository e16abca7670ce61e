// The overlay commands: the card's size, its closing and hold, the choice among the alternates and the
// last state for a page that loads late.
#include "platform/json/codec.hpp"
#include "src/commands/command_handlers.hpp"
#include "src/ocr/username.hpp"
#include "src/overlay/alternates.hpp"
#include "src/overlay/overlay_controller.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::commands::handlers {

void resize_overlay(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto height = args.required<double>("height");
  if (!height) return reply.reject(height.error());
  auto left = args.required<bool>("left");
  if (!left) return reply.reject(left.error());
  auto right = args.required<bool>("right");
  if (!right) return reply.reject(right.error());
  // The height is tested only after all three arguments are read, so a call with both an infinite
  // height and no `right` is rejected for the missing `right`.
  if (auto checked = check_size(*height); !checked) return answer_error(reply, checked.error());
  // With no overlay controller there is nothing to resize, and the command still answers null
  // instead of failing.
  if (context.overlay) {
    if (auto resized = context.overlay->resize_overlay({*height, *left, *right}); !resized) {
      return answer_error(reply, resized.error());
    }
  }
  answer_null(reply);
}

void dismiss_overlay(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  // Closing without a controller is a no-op with the same null reply, so a page need not know
  // whether an overlay exists.
  if (context.overlay) context.overlay->close_overlay();
  answer_null(reply);
}

void hold_overlay(CommandContext&, const CommandCall&, const CommandReply& reply) {
  // The hold goes through a free function of the overlay module, so it does not depend on
  // context.overlay being set.
  overlay::hold_overlay();
  answer_null(reply);
}

void select_alternate(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto username = args.required<std::string>("username");
  if (!username) return reply.reject(username.error());
  // A username that is readable but has the wrong form is answered as an AppError, not as a
  // rejected argument, and the app state is not touched.
  if (!ocr::is_valid_username(*username)) return answer_error(reply, AppError::runtime("that username is not valid"));
  const auto chosen = overlay::select_alternate(context.states.get<state::AppState>(), *username);
  // No choice is a normal result and is written as the JSON literal null.
  reply.resolve_json(chosen ? json::write(*chosen) : std::string("null"));
}

void overlay_state(CommandContext&, const CommandCall&, const CommandReply& reply) {
  // The text is already JSON and must not be encoded a second time.
  reply.resolve_json(overlay::overlay_state_json());
}

}  // namespace tolvo::commands::handlers
