// The status probe: what the main window's status report shows about the machine and the program. The two
// costly checks (a test screen capture, a walk of the process list) keep their answers for a few seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "src/config/keybinds.hpp"
#include "src/config/settings.hpp"
#include "src/ocr/username.hpp"
#include "src/presence/presence_status.hpp"
#include "src/system/ttl_cell.hpp"

namespace tolvo::state {
struct AppState;
}
namespace tolvo::presence {
class Presence;
}

namespace tolvo::system {

struct DisplayInfo {
  std::uint32_t id = 0;
  ocr::ScreenRect bounds;  // global points
  float scale_factor = 1;
  bool is_primary = false;

  bool operator==(const DisplayInfo&) const = default;
};

// What the probe asks of the system. Implementations may block; the probe runs on a worker.
class SystemQueries {
 public:
  virtual ~SystemQueries() = default;
  // The active displays in the system's order, or why they cannot be listed.
  virtual Result<std::vector<DisplayInfo>, std::string> list_displays() = 0;
  // Whether a screen capture is allowed and works right now.
  virtual bool screen_capture_works() = 0;
  // Whether a Roblox client process runs.
  virtual bool game_running() = 0;
};

inline constexpr std::chrono::seconds screen_access_granted_for{120};
inline constexpr std::chrono::seconds screen_access_denied_for{3};
inline constexpr std::chrono::seconds game_running_for{4};

class Probe {
 public:
  explicit Probe(std::unique_ptr<SystemQueries> queries) : queries_(std::move(queries)) {}
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Makes the next report check screen access again at once (after a failed capture).
  void forget_screen_access() { screen_access_.forget(); }

  TtlCell& screen_access() { return screen_access_; }
  TtlCell& game_running() { return game_running_; }
  // Held for a process walk, so only one runs at a time.
  std::mutex& process_list_lock() { return process_list_mutex_; }
  SystemQueries& queries() { return *queries_; }

 private:
  std::mutex process_list_mutex_;
  TtlCell screen_access_;
  TtlCell game_running_;
  std::unique_ptr<SystemQueries> queries_;
};

struct ProbeReport {
  config::Settings settings;
  config::Keybinds keybinds;
  std::vector<DisplayInfo> displays;
  bool recognizer_ready = false;
  bool screen_access = false;
  bool roblox_running = false;
  presence::PresenceStatus presence;
  std::string version;
};

// Never fails: every check that fails gives its negative or empty value. Blocking.
ProbeReport gather_probe(state::AppState& app, Probe& probe, const presence::Presence& presence,
                         TtlCell::Clock::time_point now = TtlCell::Clock::now());

}  // namespace tolvo::system

template <>
struct tolvo::json::Record<tolvo::system::DisplayInfo> {
  using R = tolvo::system::DisplayInfo;
  static constexpr std::string_view name = "DisplayInfo";
  static auto fields() {
    return std::make_tuple(required("id", &R::id), required("bounds", &R::bounds),
                           required("scaleFactor", &R::scale_factor), required("isPrimary", &R::is_primary));
  }
};
