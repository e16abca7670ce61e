// A window whose web process dies keeps its last picture and answers nothing more. This loads the
// window's page again in a new process (the page's own storage and the keychain keep a user signed in);
// after three reloads within a minute the window shows a short text instead. Main thread only.
#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace tolvo::shell {

// Text shown in a window whose page is not loaded again.
extern const char* const page_ended_text;

// Watches `view` for as long as it lives; `warn` gets one line for every death of its web process.
void recover_page_of(WebKitWebView* view, std::string label, std::function<void(const std::string&)> warn);

}  // namespace tolvo::shell
