// The presence state the command layer holds, and the three presence commands. The commands only queue a
// message for the presence thread; they never wait for it or for Discord.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/base/channel.hpp"
#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/presence/presence_command.hpp"
#include "src/presence/presence_loop.hpp"
#include "src/presence/presence_status.hpp"
#include "src/presence/presence_update.hpp"

namespace tolvo::presence {

class Presence {
 public:
  Presence(std::shared_ptr<PresenceStatusCell> status, channel::Sender<PresenceCommand> sender);

  // A copy of the status, for the status snapshot.
  PresenceStatus status() const { return status_->read(); }

  // Queues one message; when the presence thread has ended the message is dropped without a word.
  void send(PresenceCommand command);

 private:
  std::shared_ptr<PresenceStatusCell> status_;
  std::unique_ptr<std::mutex> sender_mutex_;  // on the heap so the state can be moved into place
  channel::Sender<PresenceCommand> sender_;
};

// Whole seconds since the Unix epoch by the wall clock; 0 when the clock reads earlier.
std::uint64_t presence_start_time();

// Creates the status cell (off) and the channel, starts the thread "tolvo-presence" (detached; it ends
// when the returned state is gone) and gives the state to register. Fails only when no thread can start:
// "could not start the presence thread: {reason}".
Result<Presence, AppError> start_presence(PresenceConfig config = {});

// What set_presence queues for a decoded update: Set with the cleaned update, or Clear when its details
// clean to nothing. Names and details are cleaned as texts; an icon off Discord's image CDN or a join code
// that is not 1 to 32 ASCII letters and digits is dropped.
PresenceCommand presence_command_for(PresenceUpdate update);
bool is_allowed_small_image(std::string_view url);
bool is_allowed_join_code(std::string_view code);

void set_presence(Presence& presence, PresenceUpdate update);
void clear_presence(Presence& presence);
void refresh_presence(Presence& presence);

}  // namespace tolvo::presence
