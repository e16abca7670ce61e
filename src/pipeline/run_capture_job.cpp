#include "src/pipeline/run_capture_job.hpp"

#include <algorithm>
#include <thread>
#include <variant>

#include "platform/base/ascii.hpp"
#include "src/cache/profile_cache.hpp"
#include "src/cache/roblox_lookups.hpp"
#include "src/diagnostics/log.hpp"
#include "src/pipeline/pipeline_log.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::pipeline {
namespace {

using diagnostics::number_field;
using diagnostics::text_field;

void emit(overlay::OverlayPanel& panel, overlay::OverlayState state) {
  (void)panel.emit_overlay_state(state);  // the page may be gone; the capture goes on
}

Result<overlay::WorkArea, AppError> work_area_under(MonitorQuery& monitors, const CaptureJob& job) {
  auto found = monitor_at_cursor(monitors, job.x, job.y);
  if (auto* failure = std::get_if<ShellFailure>(&found)) return Err(runtime_error_from_framework_error(failure->text));
  if (std::holds_alternative<NoMonitor>(found)) return Err(AppError(ErrorKind::NoDisplay));
  const auto& area = std::get<MonitorArea>(found);
  return overlay::WorkArea{static_cast<double>(area.x), static_cast<double>(area.y),
                           static_cast<double>(area.width), static_cast<double>(area.height), area.scale};
}

Result<void, AppError> place_overlay(JobServices& services, const CaptureJob& job) {
  auto area = work_area_under(services.monitors, job);
  if (!area) return Err(std::move(area).error());
  const double g = area->scale;
  auto& panel = services.overlay;

  if (auto made = panel.ensure_overlay_panel(); !made) return made;
  auto visible = panel.is_visible();
  if (!visible) return Err(std::move(visible).error());
  if (!*visible) {
    overlay::LEFT_PANEL_OPEN.store(false);
    if (auto sized = panel.set_size(overlay::overlay_width, overlay::overlay_height); !sized) return sized;
    const auto anchor = services.app.settings.read().behaviour.overlay_position;
    const auto at = overlay::anchor_position(anchor, *area, overlay::overlay_width * g, overlay::overlay_height * g);
    if (auto moved = panel.move_overlay(at); !moved) return moved;
  }
  // A visible card keeps its size (it may have grown) and is re-anchored on the display under the pointer.
  // The height is the one the window was given, not one read back: the window manager may not have
  // carried out the last resize yet, and anchoring on the old height moves the card a little further
  // at every capture.
  const double height = panel.window_size().height * g;
  const auto anchor = services.app.settings.read().behaviour.overlay_position;
  const auto at = overlay::anchor_position(anchor, *area, overlay::overlay_width * g, height);
  const double shift = overlay::LEFT_PANEL_OPEN.load() ? overlay::left_panel_width * g : 0.0;
  if (auto moved = panel.move_overlay({at.x - shift, at.y}); !moved) return moved;
  panel.show_overlay_panel();
  return Ok{};
}

// Whether the job still holds the latest press. Tested right before each act that the user could see,
// since a newer press may come while an earlier act waits (the clipboard, the page).
bool still_latest(const JobServices& services, const CaptureJob& job) {
  return services.latest_ticket.load() == job.ticket;
}

void deliver_failure(JobServices& services, const CaptureJob& job, const AppError& error) {
  diagnostics::warn(pipeline_target, "username capture failed: " + fmt_app_error(error),
                    {number_field("ticket", static_cast<long long>(job.ticket))});
  diagnostics::warn(notice_target, "Couldn't read a username: " + user_message(error));
  if (services.forget_screen_access) services.forget_screen_access();
  if (!still_latest(services, job)) return;
  emit(services.overlay, {overlay::OverlayState::Error{user_message(error)}});
  const auto dismiss = std::chrono::milliseconds(services.app.settings.read().behaviour.dismiss_after_ms);
  if (dismiss.count() == 0 || !still_latest(services, job)) return;
  services.overlay.schedule_auto_hide(std::min(dismiss, longest_error_hide));
}

void enrich(cache::RobloxUser& user, const UserLookups& lookups) {
  std::optional<std::string> avatar;
  std::optional<cache::UserProfile> profile;
  {
    std::jthread avatar_lookup([&] { avatar = lookups.avatar_headshot(user.id); });
    std::jthread profile_lookup([&] { profile = lookups.user_profile(user.id); });
  }
  if (avatar) user.avatar_url = std::move(avatar);
  user.created = profile ? profile->created : std::nullopt;
  user.is_banned = profile && profile->is_banned;
}

void deliver_success(JobServices& services, const CaptureJob& job, overlay::CaptureResult result) {
  diagnostics::info(pipeline_target, "username capture read a name",
                    {number_field("ticket", static_cast<long long>(job.ticket)),
                     text_field("username", result.candidate.username),
                     number_field("alternates", static_cast<long long>(result.alternates.size())),
                     number_field("elapsed_ms", static_cast<long long>(result.elapsed_ms))});

  services.app.chosen.replace(result.candidate);
  services.app.alternates.replace(chosen_then_alternates(result.candidate, result.alternates));

  const config::BehaviourSettings behaviour = services.app.settings.read().behaviour;
  // On the clipboard before the overlay says Done. The write may wait for the event loop.
  if (behaviour.copy_on_detect) {
    if (!still_latest(services, job)) return;
    (void)services.clipboard.write_text(result.candidate.username);
  }
  // Only a result that was shown goes on to the lookups and the history.
  if (!still_latest(services, job)) return;
  emit(services.overlay, {overlay::OverlayState::Done{result}});
  // A newer press would otherwise get a hide its own generation never cancelled.
  if (behaviour.dismiss_after_ms != 0 && still_latest(services, job)) {
    services.overlay.schedule_auto_hide(std::chrono::milliseconds(behaviour.dismiss_after_ms));
  }

  auto lookups = services.lookups ? services.lookups() : std::nullopt;
  if (result.user && behaviour.verify_with_roblox && lookups) {
    enrich(*result.user, *lookups);
    if (still_latest(services, job)) emit(services.overlay, {overlay::OverlayState::Done{result}});
  }

  // The history takes the capture even when a newer press came during the lookups.
  if (behaviour.keep_history && services.record_history) {
    services.record_history(history_entry_for(result, history::unix_seconds(std::chrono::system_clock::now())));
  }
}

}  // namespace

std::optional<UserLookups> cached_lookups(state::AppState& app) {
  std::shared_ptr<cache::ProfileCache> lookup_cache = cache::profile_cache(app.lookup_cache);
  if (!lookup_cache) return std::nullopt;
  return UserLookups{
      [lookup_cache](std::uint64_t id) { return cache::lookup_avatar_headshot(*lookup_cache, id); },
      [lookup_cache](std::uint64_t id) { return cache::lookup_user_profile(*lookup_cache, id); }};
}

std::vector<ocr::Candidate> chosen_then_alternates(const ocr::Candidate& chosen,
                                                   const std::vector<ocr::Candidate>& alternates) {
  std::vector<ocr::Candidate> list{chosen};
  for (const auto& alternate : alternates) {
    if (!ascii::equals_ignoring_case(alternate.username, chosen.username)) list.push_back(alternate);
  }
  return list;
}

history::HistoryEntry history_entry_for(const overlay::CaptureResult& result, std::uint64_t now_seconds) {
  history::HistoryEntry entry;
  entry.id = history::history_id(result.candidate.username);
  entry.username = result.candidate.username;
  if (const auto& user = result.user) {
    entry.display_name = user->display_name;
    entry.user_id = user->id;
    entry.avatar_url = user->avatar_url;
    entry.created = user->created;
    entry.has_verified_badge = user->has_verified_badge;
    entry.is_banned = user->is_banned;
  }
  entry.verified = result.user.has_value();
  entry.score = result.candidate.score;
  entry.captures = 1;
  entry.first_seen = now_seconds;
  entry.last_seen = now_seconds;
  return entry;
}

void run_capture_job(JobServices& services, const CaptureJob& job) {
  overlay::AUTO_HIDE_GENERATION.fetch_add(1);
  overlay::CLOSE_GENERATION.fetch_add(1);

  if (auto placed = place_overlay(services, job); !placed) {
    diagnostics::error(pipeline_target, "capture overlay could not open: " + fmt_app_error(placed.error()));
    // The counters above cancelled the previous card's hide; left up, it would never go.
    services.overlay.close_overlay();
    return;
  }
  services.overlay.spawn_close_key_sync();

  emit(services.overlay, {overlay::OverlayState::Capturing{}});
  emit(services.overlay, {overlay::OverlayState::Analyzing{}});
  auto outcome = job.in_roblox ? services.capture_and_read(job.x, job.y)
                               : Result<overlay::CaptureResult, AppError>(Err(AppError(ErrorKind::NotInRoblox)));

  // Only the latest press may change what the user sees.
  if (!still_latest(services, job)) return;
  if (!outcome) {
    deliver_failure(services, job, outcome.error());
  } else {
    deliver_success(services, job, std::move(*outcome));
  }
}

}  // namespace tolvo::pipeline
