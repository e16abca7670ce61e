/*
 * Turns a press into a numbered job: the setting and the rate limit may refuse it, then the
 * pointer and the front-most game are sampled and the job goes to start_job.
 */
#include "src/pipeline/capture_trigger.hpp"

#include <cmath>
#include <limits>

#include "src/commands/conceal_state.hpp"
#include "src/diagnostics/log.hpp"
#include "src/pipeline/pipeline_log.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::pipeline {

std::int32_t round_to_point(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  // The bounds are compared as doubles before the cast, since casting an out-of-range double is
  // undefined: 2147483647.6 rounds to 2147483648 and gives 2147483647.
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

void PressTrigger::trigger_capture() {
  // Tested before admit, so a press while captures are off takes no slot in the rate limit.
  if (!services_.app.settings.read().behaviour.capture_enabled) return;
  if (!services_.presses.admit(services_.now())) {
    diagnostics::log(diagnostics::Level::Debug, pipeline_target, "capture ignored: pressed too often");
    return;
  }

  // An unknown pointer position becomes (0, 0) and the capture still goes on.
  const PointerPosition pointer = services_.pointer.pointer_position().value_or(PointerPosition{});
  const std::int32_t x = round_to_point(pointer.x);
  const std::int32_t y = round_to_point(pointer.y);

  const bool in_roblox = services_.game_in_front();
  LAST_CAPTURE_IN_ROBLOX.exchange(in_roblox);
  commands::LAST_CONCEAL_STATE.exchange(commands::conceal_undecided);

  // fetch_add returns the old count, so the first press gets 0 + 1 = 1.
  const std::uint64_t ticket = CAPTURE_TICKET.fetch_add(1) + 1;
  diagnostics::info(pipeline_target, "username capture started",
                    {diagnostics::number_field("ticket", static_cast<long long>(ticket)),
                     diagnostics::number_field("x", x), diagnostics::number_field("y", y)});
  services_.start_job(CaptureJob{x, y, ticket, in_roblox});
}

}  // namespace tolvo::pipeline
