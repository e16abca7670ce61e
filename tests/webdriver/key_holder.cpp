/*
 * Parses a combination and grabs it through a single X connection, opened on the first hold and
 * kept for later ones, so release_all() can drop them together.
 */
#include "tests/webdriver/key_holder.hpp"

#include "platform/hotkeys/accelerator.hpp"

namespace tolvo::e2e {

Result<void, std::string> KeyHolder::hold(const std::string& accelerator) {
  auto key = hotkeys::parse_accelerator(accelerator);
  if (!key) return Err{"cannot hold " + accelerator + ": " + key.error()};
  // A failed start leaves grabber_ empty, so the next hold() tries again.
  if (!grabber_) {
    auto started = x11::KeyGrabber::start(display_.c_str());
    if (!started) return Err{"no X connection to hold keys on: " + started.error()};
    grabber_ = std::move(*started);
  }
  auto grabbed = grabber_->grab(*key, [](x11::KeyState) {});
  if (!grabbed) return Err{"could not hold " + accelerator + ": " + grabbed.error()};
  held_[accelerator] = *grabbed;
  return Ok{};
}

void KeyHolder::release_all() {
  if (grabber_) grabber_->release_all();
  held_.clear();
}

}  // namespace tolvo::e2e
