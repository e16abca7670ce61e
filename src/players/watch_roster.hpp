// Command `watch_roster`: the main page names the server whose roster captures are matched against.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/players/players.hpp"

namespace tolvo::players {

// `api` must be the service's API base (trailing "/" ignored); `guild_id` none clears the target, else it
// must be 1 to 20 ASCII digits. Both refusals are "that server is not valid". Wakes the watcher either way.
Result<void, AppError> watch_roster(Players& players, std::string_view api, const std::optional<std::string>& guild_id);

}  // namespace tolvo::players
