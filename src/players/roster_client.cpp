/*
 * Both refreshes take the same path: copy the current target, read the session token, send one
 * GET, turn the reply into a decision and hand that to Players with the target it was fetched for.
 * Players compares that target with the current one, so a late answer for an earlier selection is
 * not stored. When there is no token nothing is sent, and the stored fact is emptied instead. The
 * capture check works on the stored copies alone and sends no request.
 */
#include "src/players/roster_client.hpp"

#include <algorithm>
#include <string>

#include "src/players/service_replies.hpp"

namespace tolvo::players {
namespace {

enum class StatusClass { Success, ClientError, Other };

constexpr long request_timeout = 408;
constexpr long too_many_requests = 429;

// A 408 or 429 says nothing about the account or the server, only that the service is busy: like a
// server error it keeps what is stored, and the watcher waits its retry interval.
StatusClass classify(long status) {
  if (status >= 200 && status <= 299) return StatusClass::Success;
  // Has to come before the 4xx range test: 429 lies within 400 to 499 and would otherwise count as
  // ClientError, which empties the roster.
  if (status == request_timeout || status == too_many_requests) return StatusClass::Other;
  if (status >= 400 && status <= 499) return StatusClass::ClientError;
  return StatusClass::Other;
}

// GETs `path` of the target's API with the session token. The token's bytes are zeroed and released
// before this returns, on every path.
Reply get_with_session(const Players& players, const WatchTarget& target, const std::string& path,
                       keychain::SecretString token) {
  if (!players.client()) {
    token.clear();
    return Err{http::Failure{http::FailureKind::Transport, "no HTTP client"}};
  }
  http::Request request;
  request.url = target.api + path;
  request.headers = {{"accept", "application/json"}, {"x-session", token.view()}};
  Reply reply = players.client()->send(request);
  // The session header was built from the token's view, so it goes before the bytes behind that
  // view are zeroed.
  request.headers.clear();
  token.clear();
  return reply;
}

// The session token, or none when signed out or the store could not be read.
std::optional<keychain::SecretString> session_token(const Players& players) {
  auto token = players.read_session_token();
  if (!token || !*token) return std::nullopt;
  return std::move(**token);
}

}  // namespace

// The outer optional says whether the reply decided anything, the inner one is the new value. A
// 404 gives a filled outer with an empty inner, so the stored id is erased; a 503 or an unreadable
// body gives an empty outer.
std::optional<std::optional<std::uint64_t>> linked_id_from_reply(const Reply& reply) {
  using Linked = std::optional<std::uint64_t>;
  if (!reply) return std::nullopt;
  switch (classify(reply->status)) {
    case StatusClass::ClientError: return Linked{};
    case StatusClass::Other: return std::nullopt;
    case StatusClass::Success: break;
  }
  auto account = json::read<Envelope<Account>>(reply->body);
  if (!account) return std::nullopt;
  if (!account->data.roblox) return Linked{};
  // The result becomes the inner optional, so an id text such as "12a" decides on no linked
  // account.
  return parse_roblox_id(account->data.roblox->id);
}

RosterOutcome roster_from_reply(const Reply& reply) {
  if (!reply) return KeepRoster{};
  switch (classify(reply->status)) {
    case StatusClass::ClientError: return EmptyRoster{};
    case StatusClass::Other: return KeepRoster{};
    case StatusClass::Success: break;
  }
  auto roster = json::read<Envelope<std::vector<RosterPlayer>>>(reply->body);
  if (!roster) return KeepRoster{};
  return keep_valid_roster_names(std::move(roster->data));
}

void refresh_linked_account(Players& players) {
  const auto target = players.watch_target();
  if (!target) return;
  std::optional<std::uint64_t> linked;
  if (auto token = session_token(players)) {
    auto decided = linked_id_from_reply(get_with_session(players, *target, "/v1/me/account", std::move(*token)));
    if (!decided) return;
    linked = *decided;
  }
  players.store_linked_id(*target, linked);
}

bool refresh_roster(Players& players) {
  // Taken before the target is read, so a refresh that had to wait works with the target current
  // at its turn.
  std::lock_guard refreshing(players.refresh_lock());
  const auto target = players.watch_target();
  if (!target) return true;
  RosterOutcome outcome = EmptyRoster{};
  if (auto token = session_token(players)) {
    const std::string path = "/v1/servers/" + target->guild_id + "/erlc/players";
    outcome = roster_from_reply(get_with_session(players, *target, path, std::move(*token)));
  }
  return players.apply_roster_outcome(*target, std::move(outcome));
}

Result<std::vector<RosterPlayer>, AppError> check_capture_roster(const Players& players) {
  auto roster = players.roster();
  const auto target = players.watch_target();
  const auto linked = players.linked_roblox_id();
  if (!target) return Err{AppError(ErrorKind::NoServer)};
  if (!linked) return Err{AppError(ErrorKind::NotLinked)};
  const bool in_game =
      std::any_of(roster.begin(), roster.end(), [&](const RosterPlayer& player) { return player.id == linked; });
  // `linked` holds a value by this point, so a player without an id cannot match it.
  if (!in_game) return Err{AppError(ErrorKind::NotInGame)};
  return roster;
}

}  // namespace tolvo::players
