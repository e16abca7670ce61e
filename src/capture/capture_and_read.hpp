// The body of a capture once the overlay is up: the roster preconditions, screen access, the region around
// the pointer, the reading, and the match with the watched server's roster.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/base/result.hpp"
#include "src/cache/roblox_user.hpp"
#include "src/capture/name_reader.hpp"
#include "src/capture/roster_access.hpp"
#include "src/capture/screen_access.hpp"
#include "src/capture/screen_source.hpp"
#include "src/error/app_error.hpp"
#include "src/overlay/capture_result.hpp"

namespace tolvo::state {
struct AppState;
}

namespace tolvo::capture {

inline constexpr std::string_view detect_target = "tolvo_ondel_lib::detect";

// The Roblox user of a roster name that carries no id; none when it cannot be resolved.
using UserResolver = std::function<std::optional<cache::RobloxUser>(std::string_view name)>;

// resolve_username over the process's lookup cache.
UserResolver resolve_with_profile_cache(state::AppState& app);

struct CaptureServices {
  state::AppState& app;
  RosterAccess& roster;
  ScreenAccess& access;
  ScreenSource& screen;
  NameReader& reader;
  UserResolver resolve_user;
  std::atomic<bool>& access_asked = SCREEN_ACCESS_ASKED;
};

// (x, y): the pointer at the press, in global display points. Blocks on the network, the system and the
// inference; runs on a blocking worker.
Result<overlay::CaptureResult, AppError> capture_and_read(CaptureServices& services, std::int32_t x,
                                                          std::int32_t y);

}  // namespace tolvo::capture
