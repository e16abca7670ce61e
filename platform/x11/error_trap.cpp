#include "platform/x11/error_trap.hpp"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tolvo::x11 {
namespace {

// One trap at a time in the whole process: the handler below is process-wide.
std::mutex trap_lock;
std::atomic<Display*> trapped_display{nullptr};
std::atomic<ErrorTrap*> active_trap{nullptr};
// Whatever handler was installed before ours (GDK's, or Xlib's default), for errors on other connections.
std::atomic<XErrorHandler> other_handler{nullptr};

int route_error(Display* display, XErrorEvent* event) {
  if (display == trapped_display.load()) {
    if (ErrorTrap* trap = active_trap.load()) {
      trap->record(event->error_code, event->request_code, event->minor_code);
      return 0;
    }
  }
  if (XErrorHandler previous = other_handler.load()) return previous(display, event);
  return 0;
}

std::string describe(Display* display, unsigned char error_code, unsigned char request_code,
                     unsigned char minor_code) {
  char error_text[256] = {};
  XGetErrorText(display, error_code, error_text, sizeof error_text);
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(request_code));
  char request_text[128] = {};
  XGetErrorDatabaseText(display, "XRequest", number, "", request_text, sizeof request_text);
  std::string text = error_text;
  if (request_text[0] != '\0') {
    text += std::string(" in ") + request_text;
  } else {
    text += " in request " + std::to_string(request_code) + "." + std::to_string(minor_code);
  }
  return text;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  trap_lock.lock();
  // Errors of requests sent before the trap belong to whoever sent them, not to this trap.
  XSync(display_, False);
  active_trap.store(this);
  trapped_display.store(display_);
  XErrorHandler previous = XSetErrorHandler(route_error);
  if (previous != route_error) other_handler.store(previous);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  trapped_display.store(nullptr);
  active_trap.store(nullptr);
  // Another library may have installed its handler meanwhile; only put back what we replaced.
  XErrorHandler current = XSetErrorHandler(route_error);
  XErrorHandler previous = other_handler.load();
  XSetErrorHandler(current == route_error && previous != nullptr ? previous : current);
  trap_lock.unlock();
}

void ErrorTrap::record(unsigned char error_code, unsigned char request_code, unsigned char minor_code) {
  if (error_code_ != 0) return;  // the first error is the one that explains the rest
  error_code_ = error_code;
  request_code_ = request_code;
  minor_code_ = minor_code;
}

Result<void, std::string> ErrorTrap::check() {
  XSync(display_, False);
  checked_code_ = error_code_;
  if (error_code_ == 0) return Ok{};
  std::string text = describe(display_, error_code_, request_code_, minor_code_);
  error_code_ = 0;
  return Err(std::move(text));
}

}  // namespace tolvo::x11
