/*
 * Forwards a capture's roster calls to the players and detect functions, handing each the same
 * Players reference, which the caller must keep alive as long as this object.
 */
#include "src/capture/roster_access.hpp"

#include "src/detect/verify.hpp"
#include "src/players/roster_client.hpp"

namespace tolvo::capture {

Result<std::vector<players::RosterPlayer>, AppError> PlayersRoster::check_capture_roster() {
  return players::check_capture_roster(players_);
}

void PlayersRoster::refresh_linked_account() { players::refresh_linked_account(players_); }

bool PlayersRoster::refresh_roster() { return players::refresh_roster(players_); }

std::vector<players::RosterPlayer> PlayersRoster::snapshot_roster() { return detect::snapshot_roster(players_); }

}  // namespace tolvo::capture
