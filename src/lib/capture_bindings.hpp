// The capture's view of this desktop, and the capture trigger and job wired to it.
//
// Coordinates: global display points are the shell's logical pixels; the X server's root-window pixels are
// those times the shell's scale factor (one factor for the whole X screen). The pieces, each usable alone:
//   ShellPointer       the pointer from the shell (main thread, waited for)
//   ShellClipboard     text onto the clipboard, waiting until the write is done or failed
//   X11Screen          displays from XRandR and region capture (XShm or XGetImage) over its own X
//                      connection; screen access is granted while that connection is open (X11 has no
//                      per-application permission, so there is nothing to ask for and no settings pane)
//   CaptureWiring      all of the above plus the roster, the name reader, the overlay, the history and
//                      the status probe: the program's trigger, jobs on a pool of blocking threads that
//                      grows, so the newest press never waits behind slow older jobs
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/blocking_pool.hpp"
#include "platform/x11/connection.hpp"
#include "src/capture/capture_and_read.hpp"
#include "src/history/history_store.hpp"
#include "src/lib/main_thread_call.hpp"
#include "src/lib/shell_monitor_query.hpp"
#include "src/overlay/overlay_panel.hpp"
#include "src/pipeline/capture_trigger.hpp"
#include "src/pipeline/monitor_at_cursor.hpp"
#include "src/pipeline/run_capture_job.hpp"
#include "src/state/registry.hpp"

namespace tolvo {

class ShellPointer final : public pipeline::PointerQuery {
 public:
  explicit ShellPointer(MainThread& main) : main_(main) {}
  std::optional<pipeline::PointerPosition> pointer_position() override;

 private:
  MainThread& main_;
};

class ShellClipboard final : public pipeline::Clipboard {
 public:
  explicit ShellClipboard(MainThread& main) : main_(main) {}
  Result<void, std::string> write_text(const std::string& text) override;

 private:
  MainThread& main_;
};

class X11Screen final : public capture::ScreenSource, public capture::ScreenAccess {
 public:
  // `scale`: the shell's scale factor, points to root-window pixels.
  explicit X11Screen(double scale = 1) : scale_(scale > 0 ? scale : 1) {}

  bool preflight() override;
  void request() override {}
  Result<void, std::string> open_settings() override;

  Result<std::vector<std::uint32_t>, std::string> display_ids() override;
  std::optional<system::DisplayInfo> display_info(std::uint32_t id) override;
  Result<image::RgbaImage, std::string> capture_region(std::uint32_t id, std::int32_t left, std::int32_t top,
                                                       std::uint32_t width, std::uint32_t height) override;

 private:
  // Runs `work` with the connection, opening it first; one caller at a time.
  template <class Work>
  auto with_connection(Work work) -> Result<std::invoke_result_t<Work&, x11::Connection&>, std::string>;

  double scale_;
  std::mutex mutex_;
  std::optional<x11::Connection> connection_;
};

// GDK's scale factor for the X screen (one for every monitor on X11): points to root-window pixels. Main
// thread; 1 without a monitor.
double shell_scale_factor();

// The application's resource folder: the folder of the running executable.
Result<std::filesystem::path, std::string> executable_folder();

struct CaptureWiringParts {
  state::StateRegistry& states;
  overlay::OverlayPanel& overlay;
  history::HistoryContext history;
  // Whether the game is the front-most application now.
  std::function<bool()> game_in_front;
};

// Made on the main thread after the overlay, kept for the life of the process.
class CaptureWiring {
 public:
  CaptureWiring(shell::Application& app, CaptureWiringParts parts);
  CaptureWiring(const CaptureWiring&) = delete;
  CaptureWiring& operator=(const CaptureWiring&) = delete;

  pipeline::CaptureTrigger& trigger() { return *trigger_; }
  // Loads the name reader on a blocking worker; a failure is tried again by the next capture.
  void start_recognizer_warmup();

 private:
  void run_job(const pipeline::CaptureJob& job);
  // A job that cannot get a thread ends the process, as a thread of start-up does.
  void post(std::function<void()> job);

  MainThread main_;
  CaptureWiringParts parts_;
  ShellMonitorQuery monitors_;
  ShellPointer pointer_;
  ShellClipboard clipboard_;
  X11Screen screen_;
  capture::PlayersRoster roster_;
  capture::EngineNameReader reader_;
  std::unique_ptr<pipeline::PressTrigger> trigger_;
  // Last: its threads finish their jobs before the rest goes away.
  BlockingPool workers_{"tolvo-blocking"};
};

}  // namespace tolvo
