#include "src/capture/screen_access.hpp"

#include "src/diagnostics/log.hpp"

namespace tolvo::capture {

Result<void, AppError> ensure_screen_access(ScreenAccess& access, std::atomic<bool>& asked) {
  if (access.preflight()) return Ok{};
  // One exchange, so two captures denied at once make a single request.
  if (!asked.exchange(true)) {
    access.request();
  } else if (auto opened = access.open_settings(); !opened) {
    diagnostics::warn(access_target, "could not open the Screen Recording settings: " + opened.error());
  }
  return Err(AppError(ErrorKind::ScreenAccess));
}

}  // namespace tolvo::capture
