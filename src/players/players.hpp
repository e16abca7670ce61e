// The managed roster state: the watched server, its player list and the linked Roblox account, with the
// client that fetches them and the wake channel of the watcher thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <variant>
#include <vector>

#include "platform/base/channel.hpp"
#include "platform/base/result.hpp"
#include "platform/http/client.hpp"
#include "platform/keychain/secret_string.hpp"
#include "src/error/app_error.hpp"
#include "src/players/roster_player.hpp"

namespace tolvo::players {

// Reads the session token afresh on each call: none when signed out.
using SessionTokenSource = std::function<Result<std::optional<keychain::SecretString>, AppError>()>;

// A message that makes the watcher start over at once.
struct Wake {};

// What a roster fetch decided.
struct KeepRoster {};
struct EmptyRoster {};
using RosterOutcome = std::variant<KeepRoster, EmptyRoster, std::vector<RosterPlayer>>;

// User agent "TolvoDunmo/1.0.3", 4 seconds per request; a default client when that cannot be built, and
// none when libcurl cannot work at all (every fetch then fails as a transport error).
std::optional<http::Client> roster_http_client();

class Players {
 public:
  Players(channel::Sender<Wake> wake, SessionTokenSource read_token,
          std::optional<http::Client> client = roster_http_client());
  Players(const Players&) = delete;
  Players& operator=(const Players&) = delete;

  // Copies taken under the read lock.
  std::vector<RosterPlayer> roster() const;
  std::optional<WatchTarget> watch_target() const;
  std::optional<std::uint64_t> linked_roblox_id() const;

  // Stores a target that differs from the stored one and forgets the roster and the linked id with it;
  // an equal target changes nothing. True when it changed.
  bool set_watch_target(std::optional<WatchTarget> target);
  // The linked id is stored only while the target is still `fetched_for`.
  void store_linked_id(const WatchTarget& fetched_for, std::optional<std::uint64_t> id);
  // Applies a fetch's outcome while the target is still `fetched_for`: true when the roster now reflects
  // the service (or the outcome was discarded because the target changed), false when it was kept.
  bool apply_roster_outcome(const WatchTarget& fetched_for, RosterOutcome outcome);

  // Starts the watcher's next pass now; a failed send (no watcher) is ignored.
  void wake();
  // Ends the watcher once it has taken what is queued.
  void close_wake_channel();

  Result<std::optional<keychain::SecretString>, AppError> read_session_token() const { return read_token_(); }
  const std::optional<http::Client>& client() const { return client_; }
  // Held for the whole of a roster refresh, so fetches never overlap.
  std::mutex& refresh_lock() { return refresh_lock_; }

 private:
  // Lock order: target, then roster, then linked id.
  mutable std::shared_mutex target_mutex_;
  std::optional<WatchTarget> target_;
  mutable std::shared_mutex roster_mutex_;
  std::vector<RosterPlayer> roster_;
  mutable std::shared_mutex linked_mutex_;
  std::optional<std::uint64_t> linked_id_;

  std::mutex wake_mutex_;
  std::optional<channel::Sender<Wake>> wake_;

  SessionTokenSource read_token_;
  std::optional<http::Client> client_;
  std::mutex refresh_lock_;
};

}  // namespace tolvo::players
