// An Xvfb server of this test's own, optionally with a window manager, so tests that grab keys or move
// focus do not disturb each other when they run at the same time.
#pragma once

#include <string>
#include <sys/types.h>

namespace tolvo::xtest {

class PrivateDisplay {
 public:
  struct Options {
    bool window_manager = false;  // openbox, for the active window and the stacking list
    int width = 1280;
    int height = 800;
    int depth = 24;
  };

  explicit PrivateDisplay(Options options);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", empty when the server (or the requested window manager) did not start; `error` says why.
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace tolvo::xtest
