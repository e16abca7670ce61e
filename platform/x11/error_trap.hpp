// Turns X protocol errors of one connection into error texts instead of Xlib's default (which ends the
// process). The error handler is process-wide, so traps are serialised by one lock: keep them short.
#pragma once

#include <string>

#include "platform/base/result.hpp"

typedef struct _XDisplay Display;

namespace tolvo::x11 {

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  ~ErrorTrap();

  // Waits until the server has answered every request sent so far; the first error among them, if any,
  // as a text such as "BadAccess (attempt to access private resource denied) in X_GrabKey". Clears the
  // recorded error, so the trap can check several steps in turn.
  Result<void, std::string> check();
  // The raw code of the first error since the last check (after `check`, of that check), 0 for none.
  unsigned char last_error_code() const { return checked_code_; }

  // Called by the process-wide handler.
  void record(unsigned char error_code, unsigned char request_code, unsigned char minor_code);

 private:
  Display* display_;
  unsigned char error_code_ = 0;
  unsigned char request_code_ = 0;
  unsigned char minor_code_ = 0;
  unsigned char checked_code_ = 0;
};

}  // namespace tolvo::x11
