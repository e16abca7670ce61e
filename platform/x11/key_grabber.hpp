// System-wide key and mouse-button grabs on the root window, served by a connection and thread of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/result.hpp"
#include "platform/hotkeys/accelerator.hpp"
#include "platform/hotkeys/mouse_shortcut.hpp"

namespace tolvo::x11 {

using GrabId = std::uint32_t;

enum class KeyState : std::uint8_t { pressed, released };

// Runs on the grabber's thread. It may call the grabber, but must not wait for a thread that may itself be
// waiting in `grab` or `release`.
using GrabHandler = std::function<void(KeyState)>;

// The text of a grab refused because another client holds the same combination.
inline constexpr const char* grab_taken_text = "already taken by another program";

class KeyGrabber {
 public:
  // `display_name` null means $DISPLAY.
  static Result<std::unique_ptr<KeyGrabber>, std::string> start(const char* display_name = nullptr);
  // Releases every grab and stops the thread. Not from a handler: the thread cannot wait for itself.
  ~KeyGrabber();
  KeyGrabber(const KeyGrabber&) = delete;
  KeyGrabber& operator=(const KeyGrabber&) = delete;

  // Each grab covers the combination with any of CapsLock, NumLock and ScrollLock also on. Requests are
  // applied in call order; each call returns once the server has accepted or refused it. A combination
  // another client holds gives `grab_taken_text`; one this grabber already holds is refused too.
  // A held key reports one press and one release, not its auto-repeat.
  Result<GrabId, std::string> grab(const hotkeys::Accelerator& accelerator, GrabHandler handler);
  Result<GrabId, std::string> grab(const hotkeys::MouseShortcut& shortcut, GrabHandler handler);
  Result<void, std::string> release(GrabId id);
  void release_all();
  bool is_grabbed(GrabId id) const;

 private:
  class Worker;
  explicit KeyGrabber(std::unique_ptr<Worker> worker);
  std::unique_ptr<Worker> worker_;
};

}  // namespace tolvo::x11
