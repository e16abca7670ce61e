// The thread "tolvo-presence": alone owns the connection to Discord, takes Set, Clear and Refresh from
// the channel, keeps a shown activity alive and reports how things stand in the status cell.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/base/channel.hpp"
#include "src/discord_ipc/ipc_options.hpp"
#include "src/presence/presence_command.hpp"
#include "src/presence/presence_status.hpp"

namespace tolvo::presence {

inline constexpr std::chrono::milliseconds PRESENCE_RESEND_INTERVAL{30'000};
inline constexpr std::chrono::milliseconds PRESENCE_RETRY_INTERVAL{30'000};
inline constexpr std::chrono::milliseconds REFRESH_MIN_INTERVAL{5'000};

struct PresenceTiming {
  std::chrono::milliseconds resend_interval = PRESENCE_RESEND_INTERVAL;  // a shown activity is sent again
  std::chrono::milliseconds retry_interval = PRESENCE_RETRY_INTERVAL;    // next attempt after a failure
  std::chrono::milliseconds refresh_min_interval = REFRESH_MIN_INTERVAL;  // accepted Refresh at most this often
};

// How the thread reaches Discord and how it paces itself; the program uses the defaults.
struct PresenceConfig {
  PresenceTiming timing;
  discord_ipc::IpcOptions ipc;
};

struct PresenceThreadArgs {
  channel::Receiver<PresenceCommand> receiver;
  std::shared_ptr<PresenceStatusCell> status;
  std::uint64_t start;  // the activity's start time, Unix seconds; 0 leaves the timestamps out
  PresenceConfig config;
};

// Returns once every sender is gone, after clearing Discord's activity and closing the connection.
void presence_loop(PresenceThreadArgs args);

// The thread's body.
void presence_thread_entry(PresenceThreadArgs args);

}  // namespace tolvo::presence
