/*
 * Builds one status report from the shared state, the system queries and the presence. The two
 * costly answers come from their cells while fresh; otherwise the query runs and its answer is
 * stored with a new expiry.
 */
#include "src/system/probe.hpp"

#include "build_config.hpp"
#include "src/presence/presence.hpp"
#include "src/state/app_state.hpp"

namespace tolvo::system {

ProbeReport gather_probe(state::AppState& app, Probe& probe, const presence::Presence& presence,
                         TtlCell::Clock::time_point now) {
  ProbeReport report;
  report.settings = app.settings.read();
  report.keybinds = app.keybinds.read();

  if (auto displays = probe.queries().list_displays()) report.displays = std::move(*displays);

  report.recognizer_ready = ocr::paddle::engine_loaded(app.recognizer);

  if (auto cached = probe.screen_access().get(now)) {
    report.screen_access = *cached;
  } else {
    report.screen_access = probe.queries().screen_capture_works();
    // Expiry counts from the caller's now: a refusal found at second 10 is reused until just
    // before 13, a success until 130.
    probe.screen_access().store(
        now + (report.screen_access ? screen_access_granted_for : screen_access_denied_for), report.screen_access);
  }

  if (auto cached = probe.game_running().get(now)) {
    report.roblox_running = *cached;
  } else {
    {
      // Held for the walk alone and released before the store.
      std::lock_guard walk(probe.process_list_lock());
      report.roblox_running = probe.queries().game_running();
    }
    probe.game_running().store(now + game_running_for, report.roblox_running);
  }

  report.presence = presence.status();
  report.version = std::string(build::version);
  return report;
}

}  // namespace tolvo::system
