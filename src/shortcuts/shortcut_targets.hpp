// What a pressed shortcut acts on, outside the shortcut module.
#pragma once

#include <string>

#include "platform/base/result.hpp"

namespace tolvo::shortcuts {

class ShortcutTargets {
 public:
  virtual ~ShortcutTargets() = default;
  // Hands a capture over and returns at once, as the run_capture command does.
  virtual void trigger_capture() = 0;
  virtual void close_overlay() = 0;
  // Whether window "overlay" exists and shows; a failed query is false.
  virtual bool is_overlay_visible() = 0;
  virtual Result<void, std::string> write_clipboard(const std::string& text) = 0;
};

}  // namespace tolvo::shortcuts
