#pragma once

#include <chrono>
#include <thread>

namespace tolvo::xtest {

// Polls `condition` until it holds or `timeout` passes; generous timeouts keep loaded machines green.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tolvo::xtest
