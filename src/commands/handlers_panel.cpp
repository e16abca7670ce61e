// The tray panel's commands: the page reports its content height and asks to be hidden.
#include "src/commands/command_handlers.hpp"
#include "src/tray/tray_panel.hpp"

namespace tolvo::commands::handlers {

void resize_panel(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto height = args.required<double>("height");
  if (!height) return reply.reject(height.error());
  if (auto checked = check_size(*height); !checked) return answer_error(reply, checked.error());
  if (context.tray_panel) {
    if (auto resized = context.tray_panel->resize(*height); !resized) return answer_error(reply, resized.error());
  }
  answer_null(reply);
}

void hide_panel(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  if (context.tray_panel) context.tray_panel->hide();
  answer_null(reply);
}

}  // namespace tolvo::commands::handlers
