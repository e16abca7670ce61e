// The shell's own plugin commands: window operations on the calling window, events between pages, the log
// bridge, the deep link, and the HTTP bridge, opener and clipboard plugins.
#pragma once

namespace tolvo::shell {

class Application;

void register_shell_plugins(Application& app);

}  // namespace tolvo::shell
