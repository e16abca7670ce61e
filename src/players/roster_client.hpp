// Fetching the linked Roblox account and the watched server's roster with the user's session, and the
// capture's check of both. Nothing here logs or shows anything: a failure only decides whether the
// stored facts are kept or replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/http/client.hpp"
#include "src/error/app_error.hpp"
#include "src/players/players.hpp"

namespace tolvo::players {

using Reply = Result<http::Response, http::Failure>;

// The linked id an account reply gives; none when the stored id is to stay as it is.
std::optional<std::optional<std::uint64_t>> linked_id_from_reply(const Reply& reply);
RosterOutcome roster_from_reply(const Reply& reply);

// Updates the linked Roblox id for the current target.
void refresh_linked_account(Players& players);

// True when the roster now reflects the service's answer (or there was nothing to fetch), false when a
// failure left it as it was.
bool refresh_roster(Players& players);

// The roster for a capture, or why there is none to use: NoServer, NotLinked or NotInGame.
Result<std::vector<RosterPlayer>, AppError> check_capture_roster(const Players& players);

}  // namespace tolvo::players
