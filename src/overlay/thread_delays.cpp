/*
 * Runs delayed work on a detached thread that sleeps first, so the caller returns at once and
 * nothing can join or cancel the work afterwards.
 */
#include "src/overlay/thread_delays.hpp"

#include <system_error>
#include <thread>

#include "src/lib/panic.hpp"

namespace tolvo::overlay {

void ThreadDelays::after(std::chrono::nanoseconds delay, std::function<void()> work) {
  try {
    std::thread([delay, work = std::move(work)] {
      std::this_thread::sleep_for(delay);
      work();
    }).detach();
  } catch (const std::system_error& error) {
    fatal(std::string("could not start an overlay timer: ") + error.what());
  }
}

}  // namespace tolvo::overlay
