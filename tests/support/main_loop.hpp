// Waiting on the GLib main loop in tests whose code under test answers through it.
#pragma once

#include <chrono>
#include <functional>

namespace tolvo::main_loop {

// Runs the main loop until `done` holds or the time is up; answers whether it held.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15));
// Runs the main loop for a while.
void pump_for(std::chrono::milliseconds time);

}  // namespace tolvo::main_loop
