// A window whose web process dies gets its page back; the other windows are left alone.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>

#include "platform/shell/gtk/page_recovery.hpp"
#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

using PageRecovery = ShellTest;

// True once the window shows its page again, loaded anew since `mark` (not the empty document a new
// process starts with).
bool reloaded(Window& window) {
  // Three things have to hold. A missing marker shows that the document was replaced, the scheme
  // rules out the empty document, and readyState shows that loading has finished. A script may
  // fail while the process is down; that counts as not yet reloaded, so callers can poll with
  // this.
  auto fresh = evaluate(window,
                        "return window.__marker === undefined && location.protocol === 'tolvo-app:' && "
                        "document.readyState === 'complete';");
  return fresh.ok() && *fresh == "true";
}

void mark(Window& window) {
  // Sets the marker that reloaded() looks for and reads it back, so a script that did not run is
  // noticed here. The assertion returns from this helper only; the calling test goes on with the
  // failure recorded.
  ASSERT_EQ(evaluate(window, "window.__marker = 7; return window.__marker;").value_or(""), "7");
}

bool logged(const std::vector<std::string>& warnings, const std::string& line) {
  // Matches whole lines, so the window's name and the reason both have to be right.
  return std::find(warnings.begin(), warnings.end(), line) != warnings.end();
}

// The window as the screen shows it, into the test artefacts.
void save_for_the_eye(Window& window, const std::string& name) {
  // Gives the window time to be drawn, since the pixels are taken from the screen.
  pump_for(500ms);
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.gtk_window()));
  int x = 0, y = 0;
  gdk_window_get_origin(native, &x, &y);
  // Copies from the root window at the window's origin, so the picture holds what is visible at
  // that place, including anything that covers the window. The copy is owned here and released at
  // the end.
  GdkPixbuf* shown = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, gdk_window_get_width(native),
                                                gdk_window_get_height(native));
  ASSERT_NE(shown, nullptr);
  std::filesystem::create_directories(TOLVO_TEST_ARTIFACTS);
  const auto file = std::filesystem::path(TOLVO_TEST_ARTIFACTS) / name;
  EXPECT_TRUE(gdk_pixbuf_save(shown, file.c_str(), "png", nullptr, nullptr));
  g_object_unref(shown);
}

TEST_F(PageRecovery, ADeadWebProcessReloadsItsWindowsPageAndNoOther) {
  Window& first = open("first");
  Window& second = open("second");
  mark(first);
  mark(second);

  webkit_web_view_terminate_web_process(first.web_view());
  // Polls because the process ends and the page reloads while the main loop runs.
  ASSERT_TRUE(pump_until([&] { return reloaded(first); }, 20s)) << "the page never came back";
  EXPECT_EQ(first.url(), "tolvo-app://localhost/index.html");
  EXPECT_EQ(eval(first, "return typeof window.__TOLVO_SHELL__.invoke;"), "\"function\"") << "the bridge is back";
  // The marker lives in the document, so it survives only if this page was not loaded again.
  EXPECT_EQ(eval(second, "return window.__marker;"), "7") << "the other window keeps its page";
  EXPECT_TRUE(logged(warnings_, "the web process of window first was ended by the program; its page is loaded again"));
}

TEST_F(PageRecovery, WindowsSharingAProcessComeBackTogetherAndTheOthersKeepTheirPages) {
  Window& first = open("first");
  WindowOptions joining;
  joining.label = "joining";
  joining.share_process_with = "first";
  // Must be opened after "first", because the process to join is named by the label of a window.
  Window& second = open(joining);
  WindowOptions alone;
  alone.label = "alone";
  alone.share_process_with = "not-opened";  // nothing to join: a process of its own
  Window& third = open(alone);
  for (Window* window : {&first, &second, &third}) mark(*window);

  webkit_web_view_terminate_web_process(first.web_view());
  // Only the first window's process was ended by name, yet both pages must come back. Both were
  // marked, so neither can pass with its old document.
  ASSERT_TRUE(pump_until([&] { return reloaded(first) && reloaded(second); }, 20s))
      << "a page of the shared process never came back";
  EXPECT_EQ(second.url(), "tolvo-app://localhost/index.html");
  EXPECT_EQ(eval(second, "return typeof window.__TOLVO_SHELL__.invoke;"), "\"function\"") << "the bridge is back";
  EXPECT_EQ(eval(third, "return window.__marker;"), "7") << "a window with its own process keeps its page";
  EXPECT_TRUE(logged(warnings_, "the web process of window joining was ended by the program; its page is loaded again"))
      << ::testing::PrintToString(warnings_);
}

TEST_F(PageRecovery, NamesWhyTheProcessEnded) {
  const std::pair<WebKitWebProcessTerminationReason, const char*> reasons[] = {
      {WEBKIT_WEB_PROCESS_CRASHED, "the web process of window page crashed; its page is loaded again"},
      {WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT,
       "the web process of window page went over its memory limit; its page is loaded again"},
  };
  Window& page = open("page");
  for (const auto& [reason, line] : reasons) {
    mark(page);
    // Emits the signal by hand, since neither reason can be brought about on demand. The process
    // is still alive, so this covers the handler's choice of words and its reload.
    g_signal_emit_by_name(page.web_view(), "web-process-terminated", reason);
    EXPECT_TRUE(pump_until([&] { return reloaded(page); }, 20s)) << line;
    EXPECT_TRUE(logged(warnings_, line)) << line;
  }
}

TEST_F(PageRecovery, AfterThreeReloadsInAMinuteTheWindowShowsWhyInsteadOfItsPage) {
  Window& page = open("page");
  // Uses up the three reloads that are allowed. Each round marks the page again, because the
  // reload removed the marker. The fourth death below has to fall within the same minute to be
  // refused.
  for (int death = 1; death <= 3; ++death) {
    mark(page);
    webkit_web_view_terminate_web_process(page.web_view());
    ASSERT_TRUE(pump_until([&] { return reloaded(page); }, 20s)) << "death " << death;
  }
  webkit_web_view_terminate_web_process(page.web_view());
  ASSERT_TRUE(pump_until([&] {
    // The body can be null while a document is being built, so that case gives an empty text and
    // the loop tries again. The expected text is wrapped in quotes because the answer is JSON.
    auto text = evaluate(page, "return document.body ? document.body.innerText : '';");
    return text.ok() && *text == "\"" + std::string(page_ended_text) + "\"";
  }, 20s)) << "no error text";
  EXPECT_EQ(page.url(), "about:blank");
  save_for_the_eye(page, "shell-page-ended.png");
  EXPECT_TRUE(logged(warnings_, "the web process of window page was ended by the program again; after three reloads "
                                "within a minute its page is not loaded again"));
}

}  // namespace
}  // namespace tolvo::shell::testing
