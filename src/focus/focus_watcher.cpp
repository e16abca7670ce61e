/*
 * Runs a loop that turns the probe's answer into a conceal decision and passes it to the overlay
 * when it differs from the shared LAST_CONCEAL_STATE or a resend is due. Setting that state to
 * undecided elsewhere makes the next decided tick report again.
 */
#include "src/focus/focus_watcher.hpp"

#include <memory>
#include <thread>

#include "platform/base/named_thread.hpp"

namespace tolvo::focus {

std::optional<bool> decide_conceal(bool only_over_roblox, const std::function<FrontmostKind()>& probe,
                                   bool last_capture_in_roblox) {
  // With the setting off the probe is never called, and the card is shown.
  if (!only_over_roblox) return false;
  switch (probe()) {
    case FrontmostKind::Roblox:
    case FrontmostKind::ThisApp: return false;
    // A card from a capture made elsewhere (an error) stays visible over other applications.
    case FrontmostKind::Other: return last_capture_in_roblox;
    case FrontmostKind::NoWindow: return std::nullopt;
  }
  return std::nullopt;
}

void FocusWatcher::tick() {
  ++ticks_;
  const auto conceal = decide_conceal(inputs_.only_over_roblox(), [this] { return probe_frontmost(queries_); },
                                      inputs_.last_capture_in_roblox());
  // No decision leaves the last state standing.
  if (!conceal) return;
  const std::uint8_t state = *conceal ? conceal_concealed : conceal_shown;
  // An unchanged state is sent only on ticks 10, 20, 30 and so on, about every three seconds.
  if (ticks_ % resend_every != 0 && LAST_CONCEAL_STATE.load() == state) return;
  if (!target_.overlay_exists()) {
    // Nothing was delivered, so the state goes back to undecided and the next decided tick tries
    // again.
    LAST_CONCEAL_STATE.exchange(conceal_undecided);
    return;
  }
  LAST_CONCEAL_STATE.exchange(state);
  target_.set_ignore_input(*conceal);
  target_.emit_conceal(*conceal);
}

Result<void, AppError> start_focus_watcher(FrontmostQueries& queries, ConcealTarget& target, FocusInputs inputs) {
  // The watcher keeps references to `queries` and `target`, so both must outlive the detached
  // thread.
  auto watcher = std::make_unique<FocusWatcher>(queries, target, std::move(inputs));
  auto thread = start_named_thread("tolvo-focus", [watcher = std::move(watcher)] {
    for (;;) {
      std::this_thread::sleep_for(focus_tick);
      watcher->tick();
    }
  });
  if (!thread) return Err{AppError::runtime("could not start the focus watcher: " + thread.error())};
  thread->detach();
  return Ok{};
}

}  // namespace tolvo::focus
