/*
 * Keeps the linked account and the roster fresh from one loop that sleeps on the wake channel
 * between passes. A pass fetches only while captures are enabled and a target is set, and the
 * roster's outcome picks the next pause. A wake cuts the pause short and starts a new epoch; a
 * closed channel ends the loop.
 */
#include "src/players/player_watcher.hpp"

#include <optional>

#include "platform/base/named_thread.hpp"
#include "src/players/roster_client.hpp"

namespace tolvo::players {

std::chrono::steady_clock::time_point SteadyWatchClock::now() { return std::chrono::steady_clock::now(); }

WakeWait SteadyWatchClock::wait(channel::Receiver<Wake>& wake, std::chrono::milliseconds timeout) {
  auto received = wake.recv_until(std::chrono::steady_clock::now() + timeout);
  if (received) return WakeWait::Woken;
  // Only an empty channel at the deadline is a timeout; any other error ends the watch loop.
  return received.error() == channel::RecvError::empty ? WakeWait::TimedOut : WakeWait::Closed;
}

void player_watch_loop(Players& players, channel::Receiver<Wake> wake, WatchClock& clock,
                       const CaptureEnabled& capture_enabled) {
  using namespace std::chrono;
  for (;;) {
    // A new epoch: the account is refreshed at the first pass that fetches.
    std::optional<steady_clock::time_point> last_account_refresh;
    // Starts as TimedOut so that the first pass of an epoch runs without waiting.
    WakeWait waited = WakeWait::TimedOut;
    while (waited == WakeWait::TimedOut) {
      // A pass that fetches nothing keeps this pause too, so a setting turned on without a wake is
      // noticed at the next pass.
      milliseconds pause = roster_poll_interval;
      if (capture_enabled() && players.watch_target()) {
        // The age is cut to whole seconds, so 59.9 s counts as 59 and the refresh waits for a
        // later pass.
        if (!last_account_refresh || duration_cast<seconds>(clock.now() - *last_account_refresh) >= account_refresh_interval) {
          refresh_linked_account(players);
          last_account_refresh = clock.now();
        }
        if (!refresh_roster(players)) pause = roster_retry_interval;
      }
      waited = clock.wait(wake, pause);
    }
    if (waited == WakeWait::Closed) return;
  }
}

Result<std::thread, AppError> start_player_watcher(Players& players, channel::Receiver<Wake> wake,
                                                   CaptureEnabled capture_enabled, WatchClock& clock) {
  auto watcher = start_named_thread(
      "tolvo-players", [&players, &clock, wake = std::move(wake), capture_enabled = std::move(capture_enabled)]() mutable {
        player_watch_loop(players, std::move(wake), clock, capture_enabled);
      });
  if (!watcher) return Err{AppError::runtime("could not start the player list watcher: " + watcher.error())};
  return std::move(*watcher);
}

}  // namespace tolvo::players
