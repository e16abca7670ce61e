// The shell's own plugin commands: window operations on the calling window, events between pages, the log
// bridge and the deep link. Plugins that are not built yet refuse with a clear error.
#pragma once

namespace tolvo::shell {

class Application;

void register_shell_plugins(Application& app);

}  // namespace tolvo::shell
