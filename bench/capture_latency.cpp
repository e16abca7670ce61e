// Key press to the first "done" overlay state of the real program (test build): roster loaded, Roblox
// lookups off, a 1920x1080 private X server. Prints each press, the median, and how much of each press the
// program spent capturing and reading (its own "elapsed_ms"); the rest is the key's way in, the overlay's
// placement, the clipboard and the page.
//   capture_latency [presses]     (default 15)
// Built in a test tree with the benchmarks and the desktop (see scripts/bench.sh). Run it pinned to two
// processors, everything it starts included, at the instruction set users have, e.g.
//   ONEDNN_MAX_CPU_ISA=AVX2 taskset -c 0,1 build/latency/bench/capture_latency
// ONEDNN_MAX_CPU_ISA and OMP_NUM_THREADS are handed on to the program. Presses are spaced so the capture
// rate limit never refuses one. The control channel is polled every 2 ms, so a time errs that much high.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/capture_world.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto press_spacing = 2600ms;  // 8 presses in 20 s are allowed
constexpr auto done_wait = 60s;
constexpr auto poll_every = 2ms;
constexpr std::string_view read_message = "username capture read a name";

std::size_t done_count(tolvo::testing::AppProcess& app) {
  auto states = app.recorded("overlay", std::string(tolvo::e2e::overlay_state_event));
  if (!states) return 0;
  return static_cast<std::size_t>(std::count_if(states->begin(), states->end(), [](const auto& state) {
    return state.value("stage", "") == "done";
  }));
}

bool wait_for_done(tolvo::testing::AppProcess& app, std::size_t before) {
  const auto deadline = Clock::now() + done_wait;
  while (done_count(app) <= before) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll_every);
  }
  return true;
}

// The "elapsed_ms" of each read the program logged, oldest first.
std::vector<double> program_read_millis(tolvo::testing::AppProcess& app) {
  std::vector<double> millis;
  auto answer = app.invoke("diagnostic_log");
  if (!answer || !answer->value("ok", false)) return millis;
  const tolvo::json::Value& records = (*answer)["value"];
  if (!records.is_array()) return millis;
  for (const auto& record : records) {
    const std::string message = record.value("message", "");
    const auto field = message.find("elapsed_ms=");
    if (message.find(read_message) == std::string::npos || field == std::string::npos) continue;
    millis.push_back(std::atof(message.c_str() + field + 11));
  }
  return millis;
}

std::vector<std::string> handed_on_environment() {
  std::vector<std::string> entries;
  for (const char* name : {"ONEDNN_MAX_CPU_ISA", "OMP_NUM_THREADS"}) {
    if (const char* value = std::getenv(name); value && *value) entries.push_back(std::string(name) + "=" + value);
  }
  return entries;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bool skip = false;
  tolvo::e2e::WorldOptions options{{{"Builderman", 501}}, false, 60000};
  options.program_environment = handed_on_environment();
  for (const auto& entry : options.program_environment) std::printf("program environment: %s\n", entry.c_str());
  auto world = tolvo::e2e::CaptureWorld::start(options, &skip);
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
    const bool done = wait_for_done(app, before);
    const auto took = std::chrono::duration<double, std::milli>(Clock::now() - pressed_at).count();
    if (!done) {
      std::fprintf(stderr, "capture_latency: press %d never reached done\n", i + 1);
      return 1;
    }
    millis.push_back(took);
    std::this_thread::sleep_until(pressed_at + press_spacing);
  }

  const std::vector<double> reads = program_read_millis(app);
  for (std::size_t i = 0; i < millis.size(); ++i) {
    if (i < reads.size()) std::printf("press %2zu: %8.1f ms  (capture and read %5.0f ms)\n", i + 1, millis[i], reads[i]);
    else std::printf("press %2zu: %8.1f ms\n", i + 1, millis[i]);
  }
  const auto [low, high] = std::minmax_element(millis.begin(), millis.end());
  std::printf("presses %zu  median %.1f ms  min %.1f ms  max %.1f ms", millis.size(), median(millis), *low, *high);
  if (reads.size() == millis.size()) std::printf("  capture and read median %.0f ms", median(reads));
  std::printf("\n");
  return 0;
}
