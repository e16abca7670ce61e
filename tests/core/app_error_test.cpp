/*
 * Fixes the texts an AppError turns into: a stable code, a developer text, a debug form and the
 * rejection shown to the user. The carried text goes into the developer text, and to_ipc_error
 * writes that to the log with the code while returning a rejection that leaves it out. Codes and
 * wordings are compared in full, so changing either means changing the table here as well.
 */
#include <gtest/gtest.h>

#include "src/error/app_error.hpp"
#include "test_support.hpp"

namespace tolvo {
namespace {

// The rejection is the user message followed by the code in brackets.
struct KindCase {
  ErrorKind kind;
  std::string_view code;
  std::string developer;
  std::string rejection;
};

TEST(AppError, EveryKindHasItsCodeDeveloperTextAndRejection) {
  const KindCase cases[] = {
      {ErrorKind::NoDisplay, "E_DISPLAY", "no display contains the cursor",
       "Move your cursor onto a screen and try again. (E_DISPLAY)"},
      {ErrorKind::EmptyRegion, "E_REGION", "the capture region collapsed to nothing",
       "Move your cursor onto a screen and try again. (E_REGION)"},
      {ErrorKind::ScreenAccess, "E_SCREEN_ACCESS", "screen access is off: the X display could not be read",
       "Tolvo Dunmo couldn't read the screen: it needs an X11 session, and the X display could not be read. "
       "Sign in to an X11 session, then reopen Dunmo. (E_SCREEN_ACCESS)"},
      {ErrorKind::Capture, "E_CAPTURE", "screen capture failed: T",
       "Your screen couldn't be read. Check screen recording access. (E_CAPTURE)"},
      {ErrorKind::Recognition, "E_RECOGNITION", "recognizer failed: T",
       "The name reader isn't working. Reinstall Tolvo Dunmo if this keeps happening. (E_RECOGNITION)"},
      {ErrorKind::NoUsername, "E_NO_USERNAME", "No username found near the cursor",
       "No username found near the cursor. (E_NO_USERNAME)"},
      {ErrorKind::NotInRoblox, "E_NOT_ROBLOX", "the focused window is not Roblox",
       "Dunmo only reads names inside Roblox. Click into Roblox and try again. (E_NOT_ROBLOX)"},
      {ErrorKind::NoServer, "E_NO_SERVER", "no ER:LC server roster is loaded",
       "Pick your server in Dunmo first. (E_NO_SERVER)"},
      {ErrorKind::NotInServer, "E_NOT_IN_SERVER", "the name read is not a player in the server",
       "That name isn't a player in your ER:LC server. (E_NOT_IN_SERVER)"},
      {ErrorKind::NotLinked, "E_NOT_LINKED", "no Roblox account is linked to this Discord account",
       "Link your Roblox account at tolvodunmo.app to use capture. (E_NOT_LINKED)"},
      {ErrorKind::NotInGame, "E_NOT_IN_GAME", "the user's own Roblox account is not in the server",
       "Join your ER:LC server in Roblox to use capture. (E_NOT_IN_GAME)"},
      {ErrorKind::ModelMissing, "E_MODEL", "model file missing: T",
       "The name reader isn't working. Reinstall Tolvo Dunmo if this keeps happening. (E_MODEL)"},
      {ErrorKind::UpdateRejected, "E_UPDATE_SIGNATURE", "update signature rejected: T",
       "This update can't install by itself. Download it from tolvodunmo.app. (E_UPDATE_SIGNATURE)"},
      {ErrorKind::Runtime, "E_RUNTIME", "T", "Something went wrong. Try again. (E_RUNTIME)"},
  };
  for (const auto& c : cases) {
    // Each kind is given "T", including those that carry no text. NoDisplay, for one, must drop
    // it, while Capture appends it to a fixed prefix and Runtime uses it as the whole developer
    // text.
    AppError error(c.kind, "T");
    EXPECT_EQ(error_code(error), c.code);
    EXPECT_EQ(fmt_app_error(error), c.developer);
    EXPECT_EQ(to_ipc_error(error), c.rejection);
    // The carried text is for the log only.
    EXPECT_EQ(user_message(error).find('T' + std::string(" ")), std::string::npos);
  }
}

// Building the rejection is what writes the log, so one call must leave exactly one record. Its
// message is the developer text, then a space and the code in quotes.
TEST(AppError, RejectionLogsOneWarningWithTheCode) {
  testing::LogWatch watch;
  auto rejection = to_ipc_error(AppError::runtime("that size is not a number"));
  EXPECT_EQ(rejection, "Something went wrong. Try again. (E_RUNTIME)");
  auto records = watch.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "WARN");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib::error");
  EXPECT_EQ(records[0].message, "that size is not a number code=\"E_RUNTIME\"");
}

// A raw line break would split one log record over two lines, so the logging step replaces it. The
// developer text itself keeps the break.
TEST(AppError, LineBreakInCarriedTextStaysInDeveloperTextAndBecomesASpaceInTheLog) {
  testing::LogWatch watch;
  AppError error(ErrorKind::Capture, "first\nsecond");
  EXPECT_EQ(fmt_app_error(error), "screen capture failed: first\nsecond");
  (void)to_ipc_error(error);
  ASSERT_EQ(watch.records().size(), 1u);
  EXPECT_EQ(watch.records()[0].message, "screen capture failed: first second code=\"E_CAPTURE\"");
}

// A kind without carried text prints as its bare name. Carried text is put in brackets and quotes,
// with inner quotes escaped: a "b" becomes "a \"b\"".
TEST(AppError, DebugFormQuotesOnlyCarriedTexts) {
  EXPECT_EQ(debug_form(AppError(ErrorKind::NoDisplay)), "NoDisplay");
  EXPECT_EQ(debug_form(AppError(ErrorKind::ModelMissing, "a \"b\"")), "ModelMissing(\"a \\\"b\\\"\")");
}

// A framework error arrives as plain text and keeps it unchanged, since Runtime adds no prefix of
// its own.
TEST(AppError, ShellErrorsBecomeRuntimeWithTheirText) {
  auto error = runtime_error_from_framework_error("window not found");
  EXPECT_EQ(error.kind(), ErrorKind::Runtime);
  EXPECT_EQ(fmt_app_error(error), "window not found");
}

}  // namespace
}  // namespace tolvo
