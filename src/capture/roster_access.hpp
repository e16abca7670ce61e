// The roster facts a capture needs, reached through the Players state in the program and through a fake
// in tests.
#pragma once

#include <vector>

#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/players/players.hpp"
#include "src/players/roster_player.hpp"

namespace tolvo::capture {

class RosterAccess {
 public:
  virtual ~RosterAccess() = default;
  // A copy of the roster, or NoServer, NotLinked or NotInGame.
  virtual Result<std::vector<players::RosterPlayer>, AppError> check_capture_roster() = 0;
  virtual void refresh_linked_account() = 0;
  // True when the roster now reflects the service's answer.
  virtual bool refresh_roster() = 0;
  virtual std::vector<players::RosterPlayer> snapshot_roster() = 0;
};

class PlayersRoster final : public RosterAccess {
 public:
  explicit PlayersRoster(players::Players& players) : players_(players) {}

  Result<std::vector<players::RosterPlayer>, AppError> check_capture_roster() override;
  void refresh_linked_account() override;
  bool refresh_roster() override;
  std::vector<players::RosterPlayer> snapshot_roster() override;

 private:
  players::Players& players_;
};

}  // namespace tolvo::capture
