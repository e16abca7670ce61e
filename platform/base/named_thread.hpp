// Threads that carry a name for the system's tools (ps, top, gdb), started without exceptions: a thread
// that cannot start is an error value with the system's reason.
#pragma once

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/result.hpp"

namespace tolvo {

// `name` is at most 15 bytes, the system's limit. The error is the system's description and code, for
// example "Resource temporarily unavailable (os error 11)".
template <class Body>
Result<std::thread, std::string> start_named_thread(const char* name, Body&& body) {
  try {
    std::thread thread(std::forward<Body>(body));
    pthread_setname_np(thread.native_handle(), name);
    return thread;
  } catch (const std::system_error& error) {
    return Err(error.code().message() + " (os error " + std::to_string(error.code().value()) + ")");
  }
}

}  // namespace tolvo
