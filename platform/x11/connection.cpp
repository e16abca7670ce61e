/*
 * Opens and closes X server connections, with one Connection owning each Display; a null pointer
 * marks a value that was moved from and has nothing to close.
 */
#include "platform/x11/connection.hpp"

#include <X11/Xlib.h>

#include <mutex>
#include <utility>

namespace tolvo::x11 {

Result<Connection, std::string> Connection::open(const char* display_name) {
  // Several threads each use a connection of their own; Xlib's shared state must be locked for that.
  static std::once_flag threads_ready;
  // XInitThreads has to come before other Xlib calls, so it runs ahead of the first XOpenDisplay
  // here.
  std::call_once(threads_ready, [] { XInitThreads(); });

  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) {
    const char* shown = display_name != nullptr ? display_name : XDisplayName(nullptr);
    return Err(std::string("cannot open the X display \"") + (shown != nullptr ? shown : "") + "\"");
  }
  return Connection(display);
}

Connection::Connection(Connection&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without this test, moving a value onto itself would close its own display.
  if (this != &other) {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = std::exchange(other.display_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

}  // namespace tolvo::x11
