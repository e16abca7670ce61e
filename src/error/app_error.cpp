/*
 * Turns an AppError into its different texts. A table indexed by the error's kind supplies the
 * name, code and developer pattern, while the texts for people come from a separate switch. The
 * carried text goes into the developer and debug forms, and to_ipc_error joins both sides: it logs
 * the developer text and returns the user message with the code.
 */
#include "src/error/app_error.hpp"

#include <array>

#include "build_config.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo {
namespace {

struct KindInfo {
  std::string_view name;
  std::string_view code;
  std::string_view developer;  // "{}" marks where the carried text goes
};

// The rows stand in the order of ErrorKind, because the kind's number is the index: EmptyRegion is
// 1 and takes the second row. A kind added or moved in the enum needs the same change here, or
// errors get another kind's name and code.
constexpr std::array<KindInfo, 14> kinds{{
    {"NoDisplay", "E_DISPLAY", "no display contains the cursor"},
    {"EmptyRegion", "E_REGION", "the capture region collapsed to nothing"},
    {"ScreenAccess", "E_SCREEN_ACCESS", "screen access is off: the X display could not be read"},
    {"Capture", "E_CAPTURE", "screen capture failed: {}"},
    {"Recognition", "E_RECOGNITION", "recognizer failed: {}"},
    {"NoUsername", "E_NO_USERNAME", "No username found near the cursor"},
    {"NotInRoblox", "E_NOT_ROBLOX", "the focused window is not Roblox"},
    {"NoServer", "E_NO_SERVER", "no ER:LC server roster is loaded"},
    {"NotInServer", "E_NOT_IN_SERVER", "the name read is not a player in the server"},
    {"NotLinked", "E_NOT_LINKED", "no Roblox account is linked to this Discord account"},
    {"NotInGame", "E_NOT_IN_GAME", "the user's own Roblox account is not in the server"},
    {"ModelMissing", "E_MODEL", "model file missing: {}"},
    {"UpdateRejected", "E_UPDATE_SIGNATURE", "update signature rejected: {}"},
    {"Runtime", "E_RUNTIME", "{}"},
}};

// at() throws std::out_of_range for a kind beyond the table instead of reading past its end.
const KindInfo& info(const AppError& error) { return kinds.at(static_cast<std::size_t>(error.kind())); }

// These are the kinds whose developer pattern holds "{}". Keep the two in step, or debug_form and
// fmt_app_error will disagree about which errors show their text.
bool carries_text(ErrorKind kind) {
  return kind == ErrorKind::Capture || kind == ErrorKind::Recognition || kind == ErrorKind::ModelMissing ||
         kind == ErrorKind::UpdateRejected || kind == ErrorKind::Runtime;
}

}  // namespace

// Only the pattern's first "{}" is filled, and the carried text is inserted as it is, so braces
// inside it stay untouched. Capture with "timeout" gives "screen capture failed: timeout";
// Runtime's pattern is the slot alone, so it gives just the carried text.
std::string fmt_app_error(const AppError& error) {
  std::string_view pattern = info(error).developer;
  auto slot = pattern.find("{}");
  if (slot == std::string_view::npos) return std::string(pattern);
  return std::string(pattern.substr(0, slot)) + error.text() + std::string(pattern.substr(slot + 2));
}

std::string user_message(const AppError& error) {
  static constexpr std::string_view reader_broken =
      "The name reader isn't working. Reinstall Tolvo Dunmo if this keeps happening.";
  // Made a std::string so that + can join it to the literals below.
  const std::string site(build::web_domain);
  switch (error.kind()) {
    case ErrorKind::NoDisplay:
    case ErrorKind::EmptyRegion: return "Move your cursor onto a screen and try again.";
    // Screen access on X11 is the X display itself; there is no permission to turn on.
    case ErrorKind::ScreenAccess:
      return "Tolvo Dunmo couldn't read the screen: it needs an X11 session, and the X display could not be read. "
             "Sign in to an X11 session, then reopen Dunmo.";
    case ErrorKind::Capture: return "Your screen couldn't be read. Check screen recording access.";
    case ErrorKind::Recognition:
    case ErrorKind::ModelMissing: return std::string(reader_broken);
    case ErrorKind::NoUsername: return "No username found near the cursor.";
    case ErrorKind::NotInRoblox: return "Dunmo only reads names inside Roblox. Click into Roblox and try again.";
    case ErrorKind::NoServer: return "Pick your server in Dunmo first.";
    case ErrorKind::NotInServer: return "That name isn't a player in your ER:LC server.";
    case ErrorKind::NotLinked: return "Link your Roblox account at " + site + " to use capture.";
    case ErrorKind::NotInGame: return "Join your ER:LC server in Roblox to use capture.";
    case ErrorKind::UpdateRejected:
      return "This update can't install by itself. Download it from " + site + ".";
    case ErrorKind::Runtime: return "Something went wrong. Try again.";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind has no message.
  return "Something went wrong. Try again.";
}

std::string_view error_code(const AppError& error) { return info(error).code; }

std::string debug_form(const AppError& error) {
  std::string out(info(error).name);
  if (carries_text(error.kind())) out += "(" + diagnostics::debug_quote(error.text()) + ")";
  return out;
}

// The carried text goes to the log alone; the caller gets, for NoServer, "Pick your server in
// Dunmo first. (E_NO_SERVER)".
std::string to_ipc_error(const AppError& error) {
  diagnostics::log(diagnostics::Level::Warn, "tolvo_ondel_lib::error", fmt_app_error(error),
                   {diagnostics::text_field("code", error_code(error))});
  return user_message(error) + " (" + std::string(error_code(error)) + ")";
}

AppError runtime_error_from_framework_error(std::string_view shell_error) {
  return AppError::runtime(std::string(shell_error));
}

}  // namespace tolvo
