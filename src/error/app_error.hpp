// Every failure the back end reports, to a page or to the log, is one AppError. Pages read the code at the
// end of a rejection ("... (E_UPDATE_SIGNATURE)"), so codes and user messages are part of the interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvo {

enum class ErrorKind : std::uint8_t {
  NoDisplay,
  EmptyRegion,
  ScreenAccess,
  Capture,         // carries the capture facility's message
  Recognition,     // carries what went wrong in the networks
  NoUsername,
  NotInRoblox,
  NoServer,
  NotInServer,
  NotLinked,
  NotInGame,
  ModelMissing,    // carries the path and reason
  UpdateRejected,  // carries why the signature was refused
  Runtime,         // carries the whole developer text
};

class AppError {
 public:
  explicit AppError(ErrorKind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

  static AppError runtime(std::string text) { return AppError(ErrorKind::Runtime, std::move(text)); }

  ErrorKind kind() const { return kind_; }
  // The carried text; empty for the kinds that carry none.
  const std::string& text() const { return text_; }

  bool operator==(const AppError&) const = default;

 private:
  ErrorKind kind_;
  std::string text_;
};

// The developer text, for logs: "screen capture failed: {text}" and so on.
std::string fmt_app_error(const AppError& error);
// The message for people; never contains the carried text.
std::string user_message(const AppError& error);
std::string_view error_code(const AppError& error);
// Kind name, with the carried text quoted for the four kinds that carry one: Capture("...").
std::string debug_form(const AppError& error);

// Logs the error (warning, with its code) and gives the text a page's command call is rejected with:
// the user message, a space, and the code in parentheses.
std::string to_ipc_error(const AppError& error);

// A failure of the desktop shell passed on through the program's own code.
AppError runtime_error_from_framework_error(std::string_view shell_error);

}  // namespace tolvo
