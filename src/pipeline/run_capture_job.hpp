// One capture from the overlay opening to its outcome: places and shows the overlay, reads the names, and
// delivers the result (chosen name, clipboard, overlay, profile and avatar, history, automatic hide) or
// the error. A job whose ticket is no longer the latest drops its outcome without a trace.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/result.hpp"
#include "src/cache/lookup_records.hpp"
#include "src/error/app_error.hpp"
#include "src/history/history_entry.hpp"
#include "src/overlay/capture_result.hpp"
#include "src/overlay/overlay_panel.hpp"
#include "src/pipeline/capture_job.hpp"
#include "src/pipeline/monitor_at_cursor.hpp"

namespace tolvo::state {
struct AppState;
}

namespace tolvo::pipeline {

inline constexpr std::chrono::milliseconds longest_error_hide{4000};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Returns once the text is on the clipboard or the write failed.
  virtual Result<void, std::string> write_text(const std::string& text) = 0;
};

// The Roblox lookups of one capture, over the process's lookup cache.
struct UserLookups {
  std::function<std::optional<std::string>(std::uint64_t user_id)> avatar_headshot;
  std::function<std::optional<cache::UserProfile>(std::uint64_t user_id)> user_profile;
};

// Lookups over the lookup cache of AppState; none while the cache cannot be built.
std::optional<UserLookups> cached_lookups(state::AppState& app);

using CaptureReading = std::function<Result<overlay::CaptureResult, AppError>(std::int32_t x, std::int32_t y)>;

struct JobServices {
  state::AppState& app;
  MonitorQuery& monitors;
  overlay::OverlayPanel& overlay;
  // capture_and_read with the program's services.
  CaptureReading capture_and_read;
  Clipboard& clipboard;
  // Asked once per successful capture, whatever the settings say.
  std::function<std::optional<UserLookups>()> lookups;
  // record_history_entry over the program's history.
  std::function<void(history::HistoryEntry)> record_history;
  // The status probe's screen-access answer.
  std::function<void()> forget_screen_access;
  std::atomic<std::uint64_t>& latest_ticket;  // CAPTURE_TICKET in the program
};

void run_capture_job(JobServices& services, const CaptureJob& job);

// The chosen candidate followed by the alternates, without any other entry of the chosen name (ASCII case
// ignored).
std::vector<ocr::Candidate> chosen_then_alternates(const ocr::Candidate& chosen,
                                                   const std::vector<ocr::Candidate>& alternates);

// The history's record of a (possibly enriched) result, seen at `now_seconds`.
history::HistoryEntry history_entry_for(const overlay::CaptureResult& result, std::uint64_t now_seconds);

}  // namespace tolvo::pipeline
