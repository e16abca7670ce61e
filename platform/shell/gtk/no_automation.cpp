#include "platform/shell/gtk/automation.hpp"

// Shipped builds: nothing can turn automation on.
namespace tolvo::shell {

bool automation_built_in() { return false; }

bool allow_automation(WebKitWebContext*, AutomationInfo) { return false; }

}  // namespace tolvo::shell
