// Key press to the first "done" overlay state of the real program (test build): roster loaded, Roblox
// lookups off, a 1920x1080 private X server. Prints each press and the median.
//   capture_latency [presses]     (default 15; run it pinned, e.g. taskset -c 0,1)
// Presses are spaced so the capture rate limit never refuses one. The time includes the control
// channel's polling (every 5 ms), so it errs a few milliseconds high.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/e2e/capture_world.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto press_spacing = 2600ms;  // 8 presses in 20 s are allowed
constexpr auto done_wait = 60s;

std::size_t done_count(tolvo::testing::AppProcess& app) {
  auto states = app.recorded("overlay", std::string(tolvo::e2e::overlay_state_event));
  if (!states) return 0;
  return static_cast<std::size_t>(std::count_if(states->begin(), states->end(), [](const auto& state) {
    return state.value("stage", "") == "done";
  }));
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bool skip = false;
  auto world = tolvo::e2e::CaptureWorld::start({{{"Builderman", 501}}, false, 60000}, &skip);
  if (!world) {
    std::fprintf(stderr, "capture_latency: %s\n", world.error().c_str());
    return skip ? 77 : 1;
  }
  auto& app = (*world)->app();
  if (!app.record("overlay", std::string(tolvo::e2e::overlay_state_event))) {
    std::fprintf(stderr, "capture_latency: cannot record the overlay's states\n");
    return 1;
  }
  const auto& name = (*world)->name("Builderman");

  std::vector<double> millis;
  for (int i = 0; i < presses; ++i) {
    const std::size_t before = done_count(app);
    const auto pressed_at = Clock::now();
    if (auto pressed = (*world)->press_at(name.x, name.y, "Ctrl+Shift+X"); !pressed) {
      std::fprintf(stderr, "capture_latency: %s\n", pressed.error().c_str());
      return 1;
    }
    const bool done = tolvo::e2e::eventually([&] { return done_count(app) > before; }, done_wait);
    const auto took = std::chrono::duration<double, std::milli>(Clock::now() - pressed_at).count();
    if (!done) {
      std::fprintf(stderr, "capture_latency: press %d never reached done\n", i + 1);
      return 1;
    }
    millis.push_back(took);
    std::printf("press %2d: %8.1f ms\n", i + 1, took);
    std::fflush(stdout);
    std::this_thread::sleep_until(pressed_at + press_spacing);
  }
  std::vector<double> sorted = millis;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  std::printf("presses %zu  median %.1f ms  min %.1f ms  max %.1f ms\n", n, median, sorted.front(), sorted.back());
  return 0;
}
