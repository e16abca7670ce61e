/*
 * Lets a test wait by running GLib's default main context in short, non-blocking rounds, with a
 * pause when nothing was ready.
 */
#include "tests/support/main_loop.hpp"

#include <glib.h>

#include <thread>

namespace tolvo::main_loop {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  // The extra second keeps the timeout from ending the wait before the condition does.
  pump_until([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

}  // namespace tolvo::main_loop
