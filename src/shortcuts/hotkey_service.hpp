// The system-wide hot-key service as the shortcuts see it. Hot keys are the parsed accelerators, so two
// texts that parse alike are one hot key.
#pragma once

#include <functional>
#include <string>

#include "platform/base/result.hpp"
#include "platform/hotkeys/accelerator.hpp"

namespace tolvo::shortcuts {

enum class KeyState { pressed, released };

class HotkeyService {
 public:
  using Handler = std::function<void(KeyState)>;

  virtual ~HotkeyService() = default;
  // The error is the service's own text, for example when another program holds the key.
  virtual Result<void, std::string> register_hotkey(const hotkeys::Accelerator& key, Handler handler) = 0;
  virtual Result<void, std::string> unregister_hotkey(const hotkeys::Accelerator& key) = 0;
  virtual Result<void, std::string> unregister_all() = 0;
  virtual bool is_registered(const hotkeys::Accelerator& key) = 0;
};

}  // namespace tolvo::shortcuts
