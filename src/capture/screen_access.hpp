// Whether a capture may read the screen. The system is asked for access once per run; every later denial
// opens the system's screen-recording settings instead.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/base/result.hpp"
#include "src/capture/screen_source.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::capture {

inline constexpr std::string_view access_target = "tolvo_ondel_lib::capture::access::platform";

// Whether the system's access request has been made during this run; never reset.
inline std::atomic<bool> SCREEN_ACCESS_ASKED{false};

// Ok when the preflight grants access; otherwise asks (first denial) or opens the settings (later
// denials) and answers ScreenAccess.
Result<void, AppError> ensure_screen_access(ScreenAccess& access, std::atomic<bool>& asked);

}  // namespace tolvo::capture
