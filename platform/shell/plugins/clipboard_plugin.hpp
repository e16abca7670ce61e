// "plugin:clipboard-manager|write_text": a page's text onto the system clipboard.
#pragma once

namespace tolvo::shell {

class Application;

void register_clipboard_plugin(Application& app);

}  // namespace tolvo::shell
