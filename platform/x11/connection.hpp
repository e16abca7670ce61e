// One connection to the X server, owned: closed when the value goes away.
#pragma once

#include <string>

#include "platform/base/result.hpp"

typedef struct _XDisplay Display;

namespace tolvo::x11 {

class Connection {
 public:
  // `display_name` null means $DISPLAY.
  static Result<Connection, std::string> open(const char* display_name = nullptr);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Xlib connections are not shared between threads here: one thread uses one connection at a time.
  Display* display() const { return display_; }

 private:
  explicit Connection(Display* display) : display_(display) {}
  Display* display_ = nullptr;
};

}  // namespace tolvo::x11
