// Text onto the system clipboard. GTK owns the clipboard on the main thread, so writes are posted there.
#pragma once

#include <functional>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::shell {

class Application;

using ClipboardDone = std::function<void(Result<void, std::string>)>;

// Any thread. `done` (optional) runs on the main thread once the text is on the clipboard or the write failed;
// it does not run if the shell ends before the main loop gets to the write.
// The application keeps owning the text after its windows hide, and offers it to a clipboard manager.
void write_clipboard_text(Application& app, std::string text, ClipboardDone done = {});

// Main thread only: the write itself.
Result<void, std::string> write_clipboard_text_now(const std::string& text);

}  // namespace tolvo::shell
