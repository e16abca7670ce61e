// The capture command: a press of the capture shortcut from a page. Answers at once; the capture reports
// through the overlay.
#include "src/commands/command_handlers.hpp"
#include "src/pipeline/capture_trigger.hpp"

namespace tolvo::commands::handlers {

void run_capture(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  if (!context.capture) return answer_error(reply, AppError::runtime("screen capture is not available in this process"));
  pipeline::trigger_capture(*context.capture);
  answer_null(reply);
}

}  // namespace tolvo::commands::handlers
