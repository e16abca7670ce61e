/*
 * Turns a pointer position into a player of the watched server. The roster is checked first, then
 * screen access, then the region is captured, read and matched, and a step that fails ends the run
 * with its error. The roster comes before the screen, so a capture that could not be matched takes
 * no picture. A match without a roster id is looked up by name, and failing to find that user does
 * not fail the capture.
 */
#include "src/capture/capture_and_read.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "src/cache/profile_cache.hpp"
#include "src/cache/roblox_lookups.hpp"
#include "src/capture/capture_region.hpp"
#include "src/detect/roster_match.hpp"
#include "src/detect/verify.hpp"
#include "src/diagnostics/log.hpp"
#include "src/ocr/paddle/captured_image.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::capture {
namespace {

using Clock = std::chrono::steady_clock;
using diagnostics::number_field;

// These come on top of the chosen reading, so a result holds at most five.
inline constexpr std::size_t most_alternates = 4;

long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One retry after refreshing what the first answer said was missing; the refreshes' answers don't matter.
Result<std::vector<players::RosterPlayer>, AppError> checked_roster(RosterAccess& roster) {
  auto checked = roster.check_capture_roster();
  if (checked) return checked;
  // There is no second round: if the refresh turns NotLinked into NotInGame, that answer is
  // returned as it is. Other kinds are returned without any refresh.
  switch (checked.error().kind()) {
    case ErrorKind::NotLinked:
      roster.refresh_linked_account();
      roster.refresh_roster();
      return roster.check_capture_roster();
    case ErrorKind::NotInGame:
      roster.refresh_roster();
      return roster.check_capture_roster();
    default:
      return checked;
  }
}

Result<std::vector<system::DisplayInfo>, AppError> read_displays(ScreenSource& screen) {
  auto ids = screen.display_ids();
  if (!ids) return Err(AppError(ErrorKind::Capture, std::move(ids).error()));
  std::vector<system::DisplayInfo> displays;
  for (std::uint32_t id : *ids) {
    // A display whose details cannot be had is skipped; only a failure to list the ids is an
    // error.
    if (auto info = screen.display_info(id)) displays.push_back(*info);
  }
  return displays;
}

struct CapturedRegion {
  image::RgbImage image;
  ocr::ScreenRect region;
};

Result<CapturedRegion, AppError> capture_around(ScreenSource& screen, const config::CaptureSettings& wanted,
                                                std::int32_t x, std::int32_t y) {
  auto displays = read_displays(screen);
  if (!displays) return Err(std::move(displays).error());
  auto display = choose_display(*displays, wanted.display_id, x, y);
  if (!display) return Err(AppError(ErrorKind::NoDisplay));

  const DisplayRect rect = capture_rect(*display, wanted.width, wanted.height, x, y);
  // An empty region stops here, before the screen source is asked for pixels.
  if (rect.width == 0 || rect.height == 0) return Err(AppError(ErrorKind::EmptyRegion));
  // The display may have gone away while the list was read.
  auto still_listed = screen.display_ids();
  if (!still_listed) return Err(AppError(ErrorKind::Capture, std::move(still_listed).error()));
  if (std::ranges::find(*still_listed, display->id) == still_listed->end()) return Err(AppError(ErrorKind::NoDisplay));

  auto rgba = ocr::paddle::take_captured_image(
      screen.capture_region(display->id, rect.left, rect.top, rect.width, rect.height));
  if (!rgba) return Err(std::move(rgba).error());
  // The capture takes rect together with the display's id, but the caller compares the region with
  // the pointer, so it is given in global coordinates.
  return CapturedRegion{image::rgba_to_rgb(*rgba), global_region(*display, rect)};
}

}  // namespace

UserResolver resolve_with_profile_cache(state::AppState& app) {
  // The app is held by reference and must outlive the resolver. The cache is fetched on each call,
  // so one that could not be built is tried again next time; until then the name resolves to none.
  return [&app](std::string_view name) { return cache::resolve_username(cache::profile_cache(app.lookup_cache), name); };
}

Result<overlay::CaptureResult, AppError> capture_and_read(CaptureServices& services, std::int32_t x,
                                                          std::int32_t y) {
  const auto start = Clock::now();
  // One copy serves the whole capture, so a settings change halfway through does not affect it.
  const config::Settings settings = services.app.settings.read();

  auto roster = checked_roster(services.roster);
  if (!roster) return Err(std::move(roster).error());

  if (auto access = ensure_screen_access(services.access, services.access_asked); !access) {
    return Err(std::move(access).error());
  }

  auto captured = capture_around(services.screen, settings.capture, x, y);
  if (!captured) return Err(std::move(captured).error());
  const auto& [image, region] = *captured;
  const long long captured_ms = ms_since(start);

  auto readings = services.reader.read(image);
  if (!readings) return Err(std::move(readings).error());

  // Scored in image pixels: on a scaled display the image is larger than the region in points.
  const ocr::PixelPosition pointer = ocr::pointer_in_image_pixels(x, y, region, image.width, image.height);
  const auto candidates = ocr::collect_candidates(*readings, pointer.x, pointer.y, image.width, image.height);
  const long long read_ms = ms_since(start);

  auto matches = detect::match_roster(candidates, *roster);
  // Names were read but none matched, which may mean the roster is out of date. If the refresh
  // succeeds, the same candidates are matched once more, without a new picture or reading.
  if (matches.empty() && !candidates.empty() && services.roster.refresh_roster()) {
    matches = detect::match_roster(candidates, services.roster.snapshot_roster());
  }
  if (matches.empty()) {
    diagnostics::log(diagnostics::Level::Debug, detect_target, "no reading matched the server",
                     {number_field("readings", static_cast<long long>(candidates.size())),
                      number_field("captured_ms", captured_ms), number_field("read_ms", read_ms)});
    // NoUsername means the reading gave no candidates, NotInServer that it gave some but none is
    // on the roster.
    return Err(AppError(candidates.empty() ? ErrorKind::NoUsername : ErrorKind::NotInServer));
  }

  // matches is not empty from here on, so front is valid and the size minus one below cannot wrap
  // around.
  const auto& [roster_id, chosen] = matches.front();
  std::optional<cache::RobloxUser> user;
  // A roster id settles the user without the resolver, which may block on the network. With
  // neither an id nor a resolver, the user stays empty.
  if (roster_id) {
    user = detect::user_from_roster(*roster_id, chosen.username);
  } else if (services.resolve_user) {
    user = services.resolve_user(chosen.username);
  }

  diagnostics::log(diagnostics::Level::Debug, detect_target, "username capture timing",
                   {number_field("captured_ms", captured_ms), number_field("read_ms", read_ms),
                    number_field("total_ms", ms_since(start))});

  overlay::CaptureResult result;
  result.candidate = chosen;
  // Entry 0 is the chosen one. With 7 matches min(6, 4) copies entries 1 to 4; with a single match
  // nothing is copied.
  const std::size_t alternates = std::min(matches.size() - 1, most_alternates);
  for (std::size_t i = 1; i <= alternates; ++i) result.alternates.push_back(matches[i].second);
  result.user = std::move(user);
  result.region = region;
  // The steady clock does not run backwards, so the value is not negative and the cast keeps it.
  // It includes the time spent on resolving the user.
  result.elapsed_ms = static_cast<std::uint64_t>(ms_since(start));
  return result;
}

}  // namespace tolvo::capture
