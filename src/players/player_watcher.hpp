// The thread "tolvo-players": keeps the linked account and the roster fresh while captures are on and a
// server is watched. The roster is polled every 5 seconds while fetches succeed and every 30 seconds
// while they fail, the account every 60 seconds and at once after every wake.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/base/channel.hpp"
#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/players/players.hpp"

namespace tolvo::players {

enum class WakeWait { Woken, TimedOut, Closed };

// Time as the watcher sees it; tests drive it by hand.
class WatchClock {
 public:
  virtual ~WatchClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // Waits for a wake message at most `timeout`.
  virtual WakeWait wait(channel::Receiver<Wake>& wake, std::chrono::milliseconds timeout) = 0;
};

class SteadyWatchClock final : public WatchClock {
 public:
  std::chrono::steady_clock::time_point now() override;
  WakeWait wait(channel::Receiver<Wake>& wake, std::chrono::milliseconds timeout) override;
};

inline constexpr std::chrono::seconds roster_poll_interval{5};
inline constexpr std::chrono::seconds roster_retry_interval{30};
inline constexpr std::chrono::seconds account_refresh_interval{60};

// Whether captures are on, read from the settings at each pass.
using CaptureEnabled = std::function<bool()>;

// Runs until every wake sender is gone.
void player_watch_loop(Players& players, channel::Receiver<Wake> wake, WatchClock& clock,
                       const CaptureEnabled& capture_enabled);

// Starts the loop on the thread "tolvo-players"; "could not start the player list watcher: {reason}" when the
// thread cannot start. `players` and `clock` must outlive the thread.
Result<std::thread, AppError> start_player_watcher(Players& players, channel::Receiver<Wake> wake,
                                                   CaptureEnabled capture_enabled, WatchClock& clock);

}  // namespace tolvo::players
