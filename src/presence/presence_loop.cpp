/*
 * Runs the presence thread as one loop: wait for a message or a deadline, apply all that is
 * queued, then push the activity if one is due. The wanted activity, whether it was sent and the
 * two deadlines are plain members, as only this thread touches them. Other threads see the outcome
 * through the status cell alone.
 */
#include "src/presence/presence_loop.hpp"

#include <optional>
#include <utility>

#include "src/presence/activity_messages.hpp"

namespace tolvo::presence {
namespace {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

class PresenceLoop {
 public:
  explicit PresenceLoop(PresenceThreadArgs args) : args_(std::move(args)) {}

  void run() {
    for (;;) {
      auto first = wait_for_message();
      if (!first.ok() && first.error() == channel::RecvError::disconnected) {
        clear_presence_and_close(socket_, args_.config.ipc);
        activity_.reset();
        return;
      }
      if (first.ok()) {
        handle(std::move(*first));
      } else {
        sent_ = false;  // the re-send or retry time has come
      }
      // Everything already queued is taken before acting, so a burst leads to one push at most.
      for (auto next = args_.receiver.try_recv(); next.ok(); next = args_.receiver.try_recv()) {
        handle(std::move(*next));
      }
      if (push_due()) push();
    }
  }

 private:
  Result<PresenceCommand, channel::RecvError> wait_for_message() {
    std::optional<Instant> deadline;
    // A sent activity waits for its re-send time, an unsent one for its retry time. With no
    // activity there is no deadline, and the thread sleeps until a message comes.
    if (activity_) deadline = sent_ ? std::optional(repush_deadline_) : retry_deadline_;
    if (deadline) return args_.receiver.recv_until(*deadline);
    return args_.receiver.recv();
  }

  void handle(PresenceCommand command) {
    std::visit([this](auto&& message) { handle(std::move(message)); }, std::move(command.message));
  }

  void handle(PresenceCommand::Set set) {
    if (activity_ && *activity_ == set.update) return;
    activity_ = std::move(set.update);
    // The retry deadline stays in force: with the default 30 seconds, an activity set 10 seconds
    // after a failure goes out 20 seconds later.
    sent_ = false;
  }

  void handle(PresenceCommand::Clear) {
    activity_.reset();
    clear_presence_and_close(socket_, args_.config.ipc);
    sent_ = false;
    set_status(*args_.status, PresenceStatusKind::off, std::nullopt);
    // Lets the next Set go out at once instead of waiting for an earlier failure's retry.
    retry_deadline_.reset();
  }

  void handle(PresenceCommand::Refresh) {
    const Instant now = Clock::now();
    // Ignored requests do not move last_refresh_: at 0, 3 and 6 seconds with the default 5, the
    // second is dropped and the third accepted.
    if (last_refresh_ && now - *last_refresh_ < args_.config.timing.refresh_min_interval) return;
    last_refresh_ = now;
    retry_deadline_.reset();
    sent_ = false;
  }

  bool push_due() const {
    if (!activity_ || sent_) return false;
    return !retry_deadline_ || Clock::now() >= *retry_deadline_;
  }

  void push() {
    // Read before the push, because a failed push empties the slot.
    const bool had_socket = socket_.has_value();
    if (!had_socket) set_status(*args_.status, PresenceStatusKind::connecting, std::nullopt);
    ++counter_;
    auto result = push_activity(socket_, *activity_, args_.start, counter_, args_.config.ipc);
    // An old connection may have died quietly; one fresh attempt under the same nonce hides that.
    if (!result && had_socket) result = push_activity(socket_, *activity_, args_.start, counter_, args_.config.ipc);
    // Taken after the attempts, so time spent waiting for Discord does not shorten the interval.
    const Instant now = Clock::now();
    if (result) {
      set_status(*args_.status, PresenceStatusKind::showing, std::nullopt);
      sent_ = true;
      repush_deadline_ = now + args_.config.timing.resend_interval;
      retry_deadline_.reset();
    } else {
      set_status(*args_.status, PresenceStatusKind::unavailable, std::move(result).error());
      sent_ = false;
      retry_deadline_ = now + args_.config.timing.retry_interval;
    }
  }

  PresenceThreadArgs args_;
  SocketSlot socket_;
  std::optional<PresenceUpdate> activity_;
  bool sent_ = false;
  std::optional<Instant> retry_deadline_;
  Instant repush_deadline_{};
  std::optional<Instant> last_refresh_;
  std::uint64_t counter_ = 0;
};

}  // namespace

void presence_loop(PresenceThreadArgs args) { PresenceLoop(std::move(args)).run(); }

void presence_thread_entry(PresenceThreadArgs args) { presence_loop(std::move(args)); }

}  // namespace tolvo::presence
