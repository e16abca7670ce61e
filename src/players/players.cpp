/*
 * Holds the watch target, the roster and the linked account id, each behind its own lock, and
 * hands out copies. Fetched data comes with the target it was fetched for and is stored only while
 * that target is current, so a slow answer for an earlier server cannot replace newer state. Where
 * locks nest, the target lock is taken first; keep that order to avoid a deadlock.
 */
#include "src/players/players.hpp"

#include <type_traits>

namespace tolvo::players {

// Falls back to a client without the user agent and with a 30-second limit when the first cannot
// be built; none means both builds failed.
std::optional<http::Client> roster_http_client() {
  http::ClientOptions options;
  options.user_agent = "TolvoDunmo/1.0.3";
  options.total_timeout = std::chrono::seconds(4);
  auto client = http::Client::build(options);
  if (client) return std::move(*client);
  http::ClientOptions plain;
  plain.total_timeout = std::chrono::seconds(30);
  auto fallback = http::Client::build(plain);
  if (fallback) return std::move(*fallback);
  return std::nullopt;
}

Players::Players(channel::Sender<Wake> wake, SessionTokenSource read_token, std::optional<http::Client> client)
    : wake_(std::move(wake)), read_token_(std::move(read_token)), client_(std::move(client)) {}

std::vector<RosterPlayer> Players::roster() const {
  std::shared_lock lock(roster_mutex_);
  return roster_;
}

std::optional<WatchTarget> Players::watch_target() const {
  std::shared_lock lock(target_mutex_);
  return target_;
}

std::optional<std::uint64_t> Players::linked_roblox_id() const {
  std::shared_lock lock(linked_mutex_);
  return linked_id_;
}

// The target lock is held until both values are cleared, so no result for the old target can be
// stored in between. An equal target changes nothing and returns false.
bool Players::set_watch_target(std::optional<WatchTarget> target) {
  std::unique_lock target_lock(target_mutex_);
  if (target == target_) return false;
  target_ = std::move(target);
  {
    std::unique_lock roster_lock(roster_mutex_);
    roster_.clear();
  }
  std::unique_lock linked_lock(linked_mutex_);
  linked_id_.reset();
  return true;
}

void Players::store_linked_id(const WatchTarget& fetched_for, std::optional<std::uint64_t> id) {
  // Shared is enough: it only has to keep set_watch_target out between the comparison and the
  // store.
  std::shared_lock target_lock(target_mutex_);
  if (target_ != fetched_for) return;
  std::unique_lock linked_lock(linked_mutex_);
  linked_id_ = id;
}

bool Players::apply_roster_outcome(const WatchTarget& fetched_for, RosterOutcome outcome) {
  std::shared_lock target_lock(target_mutex_);
  // An outdated outcome is dropped but still returns true; false is left for KeepRoster alone.
  if (target_ != fetched_for) return true;
  return std::visit(
      [&](auto&& decided) {
        using Decided = std::decay_t<decltype(decided)>;
        if constexpr (std::is_same_v<Decided, KeepRoster>) {
          return false;
        } else {
          std::unique_lock roster_lock(roster_mutex_);
          if constexpr (std::is_same_v<Decided, EmptyRoster>) roster_.clear();
          else roster_ = std::move(decided);
          return true;
        }
      },
      std::move(outcome));
}

void Players::wake() {
  std::lock_guard lock(wake_mutex_);
  if (wake_) (void)wake_->send(Wake{});
}

// Later calls to wake do nothing; the watcher's wait reports Closed once no other sender remains.
void Players::close_wake_channel() {
  std::lock_guard lock(wake_mutex_);
  wake_.reset();
}

}  // namespace tolvo::players
