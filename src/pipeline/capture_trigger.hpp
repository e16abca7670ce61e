// A press of a capture shortcut or the run_capture command: decides whether it counts, notes where the
// pointer is and whether the game was in front, numbers it and hands the capture to a blocking worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "src/pipeline/capture_job.hpp"
#include "src/pipeline/press_window.hpp"

namespace tolvo::state {
struct AppState;
}

namespace tolvo::pipeline {

// Number of the latest accepted press; tickets are 1, 2, 3 ...
inline std::atomic<std::uint64_t> CAPTURE_TICKET{0};
// Whether the game was the front-most application at the latest accepted press.
inline std::atomic<bool> LAST_CAPTURE_IN_ROBLOX{false};

// The pointer in global display points; implementations convert from physical pixels themselves.
struct PointerPosition {
  double x = 0;
  double y = 0;
};

class PointerQuery {
 public:
  virtual ~PointerQuery() = default;
  // None when the shell cannot tell.
  virtual std::optional<PointerPosition> pointer_position() = 0;
};

struct TriggerServices {
  state::AppState& app;
  PressWindow& presses;  // CAPTURE_PRESSES in the program
  PointerQuery& pointer;
  // Whether the game is the front-most application now.
  std::function<bool()> game_in_front;
  // Hands the job to a blocking worker; must not wait for it.
  std::function<void(CaptureJob)> start_job;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// What the shortcut handler and the run_capture command hold.
class CaptureTrigger {
 public:
  virtual ~CaptureTrigger() = default;
  // Returns as soon as the capture is handed over (or refused); never waits for it.
  virtual void trigger_capture() = 0;
};

inline void trigger_capture(CaptureTrigger& trigger) { trigger.trigger_capture(); }

// The program's trigger.
class PressTrigger final : public CaptureTrigger {
 public:
  explicit PressTrigger(TriggerServices services) : services_(std::move(services)) {}
  void trigger_capture() override;

 private:
  TriggerServices services_;
};

// Rounds halves away from zero and clamps into the signed 32-bit range; NaN gives 0.
std::int32_t round_to_point(double value);

}  // namespace tolvo::pipeline
