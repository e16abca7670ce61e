// Test builds only: WebKit's automation (the WebDriver server WebKitWebDriver) drives the windows' pages.
// The web context allows automation, every window's view is made as controlled by automation, and a new
// automation session gets the first window's view as its top-level browsing context; the other windows
// are browsing contexts of the same session as soon as they exist.
#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace tolvo::shell {

struct AutomationInfo {
  std::string browser_name;  // the WebDriver client sees the program under this name
  // The view a new session starts with; null refuses the session's request for a browsing context.
  std::function<WebKitWebView*()> first_view;
};

// Whether this build can be driven at all; shipped builds cannot.
bool automation_built_in();

// Allows automation on `context` and answers its sessions. Fails in builds without automation.
bool allow_automation(WebKitWebContext* context, AutomationInfo info);

}  // namespace tolvo::shell
