// The commands' bodies, grouped by what they reach. Each reads its arguments in the documented order,
// runs its checks and work, and completes the call once. Internal to the command layer.
#pragma once

#include <cmath>
#include <string>

#include "platform/base/result.hpp"
#include "src/commands/args.hpp"
#include "src/commands/dispatch.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::commands::handlers {

using Handler = void (*)(CommandContext&, const CommandCall&, const CommandReply&);

// Rejects with the error's page text (the error is logged as a warning).
void answer_error(const CommandReply& reply, const AppError& error);
void answer_null(const CommandReply& reply);

// A size that is NaN or infinite is refused once every argument has been read.
inline Result<void, AppError> check_size(double size) {
  if (!std::isfinite(size)) return Err{AppError::runtime("that size is not a number")};
  return Ok{};
}

// Settings and keybinds.
void update_settings(CommandContext&, const CommandCall&, const CommandReply&);
void save_capture_keybind(CommandContext&, const CommandCall&, const CommandReply&);
void delete_capture_keybind(CommandContext&, const CommandCall&, const CommandReply&);
void label_capture_keybind(CommandContext&, const CommandCall&, const CommandReply&);
void promote_capture_keybind(CommandContext&, const CommandCall&, const CommandReply&);
void save_global_keybind(CommandContext&, const CommandCall&, const CommandReply&);

// The application, its history, logs, presence, roster and notifications.
void show_main(CommandContext&, const CommandCall&, const CommandReply&);
void quit_app(CommandContext&, const CommandCall&, const CommandReply&);
void history(CommandContext&, const CommandCall&, const CommandReply&);
void forget_history_entry(CommandContext&, const CommandCall&, const CommandReply&);
void clear_history(CommandContext&, const CommandCall&, const CommandReply&);
void concealed(CommandContext&, const CommandCall&, const CommandReply&);
void set_presence(CommandContext&, const CommandCall&, const CommandReply&);
void clear_presence(CommandContext&, const CommandCall&, const CommandReply&);
void refresh_presence(CommandContext&, const CommandCall&, const CommandReply&);
void diagnostic_log(CommandContext&, const CommandCall&, const CommandReply&);
void open_log_folder(CommandContext&, const CommandCall&, const CommandReply&);
void watch_roster(CommandContext&, const CommandCall&, const CommandReply&);
void notify(CommandContext&, const CommandCall&, const CommandReply&);

// Runtime commands: blocking work, run on a worker.
void snapshot(CommandContext&, const CommandCall&, const CommandReply&);
void session_token(CommandContext&, const CommandCall&, const CommandReply&);
void store_session_token(CommandContext&, const CommandCall&, const CommandReply&);

// The capture, the overlay, the tray panel and the updater.
void run_capture(CommandContext&, const CommandCall&, const CommandReply&);
void resize_overlay(CommandContext&, const CommandCall&, const CommandReply&);
void dismiss_overlay(CommandContext&, const CommandCall&, const CommandReply&);
void hold_overlay(CommandContext&, const CommandCall&, const CommandReply&);
void select_alternate(CommandContext&, const CommandCall&, const CommandReply&);
void overlay_state(CommandContext&, const CommandCall&, const CommandReply&);
void resize_panel(CommandContext&, const CommandCall&, const CommandReply&);
void hide_panel(CommandContext&, const CommandCall&, const CommandReply&);
void check_update(CommandContext&, const CommandCall&, const CommandReply&);
void install_update(CommandContext&, const CommandCall&, const CommandReply&);

}  // namespace tolvo::commands::handlers
