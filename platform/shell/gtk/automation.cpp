#include "platform/shell/gtk/automation.hpp"

#include <webkit2/webkit2.h>

namespace tolvo::shell {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, AutomationInfo* info) {
  WebKitWebView* view = info->first_view ? info->first_view() : nullptr;
  // WebKit takes no reference: the view stays the window's.
  return view && webkit_web_view_is_controlled_by_automation(view) ? view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, AutomationInfo* info) {
  WebKitApplicationInfo* application = webkit_application_info_new();
  webkit_application_info_set_name(application, info->browser_name.c_str());
  webkit_automation_session_set_application_info(session, application);
  webkit_application_info_unref(application);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_web_view), info);
}

}  // namespace

bool automation_built_in() { return true; }

bool allow_automation(WebKitWebContext* context, AutomationInfo info) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives as long as the program.
  auto* held = new AutomationInfo(std::move(info));
  g_signal_connect(context, "automation-started", G_CALLBACK(&on_automation_started), held);
  return true;
}

}  // namespace tolvo::shell
