/*
 * Reacts to the death of a view's web process. recover_page_of() ties a state object to the view's
 * signal, and on_terminated() decides from it: while the budget allows, the page is loaded again;
 * the first refusal puts a static text in its place, and later deaths are only reported. Each path
 * calls `warn` once.
 */
#include "platform/shell/gtk/page_recovery.hpp"

#include <webkit2/webkit2.h>

#include "platform/shell/recovery/reload_budget.hpp"

namespace tolvo::shell {

const char* const page_ended_text =
    "This window stopped working: its page ended again after three reloads within a minute. Restart the program "
    "to use it again.";

namespace {

// One for each recover_page_of() call, owned by the signal connection, so one window's reloads do
// not use up another's budget.
struct PageRecovery {
  std::string label;
  std::function<void(const std::string&)> warn;
  ReloadBudget budget;
  // Never cleared: once it is set, no further load starts, even if the process showing the text
  // ends too.
  bool gave_up = false;
};

std::string why_it_ended(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "went over its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the program";
  }
  // Reached for a reason the cases do not name, so the warning still reads as a sentence.
  return "ended";
}

std::string page_ended_html() {
  return std::string(
             "<!doctype html><meta charset=\"utf-8\"><style>html,body{margin:0;height:100%;background:#16181d;"
             "color:#e6e8ec;font:14px/1.45 system-ui,sans-serif}body{display:flex;align-items:center;"
             "justify-content:center;box-sizing:border-box;padding:16px;text-align:center}</style><p>") +
         page_ended_text + "</p>";
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, PageRecovery* recovery) {
  const std::string what = "the web process of window " + recovery->label + " " + why_it_ended(reason);
  if (recovery->gave_up) {
    recovery->warn(what);
    return;
  }
  if (recovery->budget.allow_reload(ReloadBudget::Clock::now())) {
    recovery->warn(what + "; its page is loaded again");
    // The address the window shows, even when the process died before the page committed.
    const char* uri = webkit_web_view_get_uri(view);
    // With no address to load, the view's own reload is the fallback.
    if (uri && *uri) {
      webkit_web_view_load_uri(view, uri);
    } else {
      webkit_web_view_reload(view);
    }
    return;
  }
  recovery->gave_up = true;
  recovery->warn(what + " again; after three reloads within a minute its page is not loaded again");
  // about:blank is the one address besides the app's own that a window may show; the page bridge
  // answers nothing there.
  webkit_web_view_load_html(view, page_ended_html().c_str(), "about:blank");
}

}  // namespace

void recover_page_of(WebKitWebView* view, std::string label, std::function<void(const std::string&)> warn) {
  auto* recovery = new PageRecovery{std::move(label), std::move(warn), {}, false};
  // The handler and its state go with the view.
  g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(&on_terminated), recovery,
                        [](gpointer data, GClosure*) { delete static_cast<PageRecovery*>(data); },
                        static_cast<GConnectFlags>(0));
}

}  // namespace tolvo::shell
