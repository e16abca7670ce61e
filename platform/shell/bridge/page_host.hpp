// What the command bridge needs of the windows: the GTK application in the program, a recorder in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/shell/bridge/page_ref.hpp"

namespace tolvo::shell {

class PageHost {
 public:
  virtual ~PageHost() = default;
  // Runs `work` on the main thread, after all work posted before it. Callable from any thread.
  virtual void dispatch(std::function<void()> work) = 0;
  // Main thread: runs a script in the page world of `page`, unless that document is gone.
  virtual void run_script(const PageRef& page, const std::string& script) = 0;
  // Main thread: the current document of every window, or of the window `label` only.
  virtual std::vector<PageRef> pages(const std::string* label) = 0;
};

}  // namespace tolvo::shell
