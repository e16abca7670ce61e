/*
 * Connects capture jobs to the desktop: a press reaches the trigger, which posts a job to the
 * worker pool, and the job runs with services built from the members of CaptureWiring. Pointer and
 * clipboard requests from a worker block it until the main thread answers. Screen requests stay on
 * the calling thread and share one X connection behind a mutex. Callers speak in points, and
 * X11Screen converts them to and from pixels with a scale fixed at construction.
 */
#include "src/lib/capture_bindings.hpp"

#include <algorithm>
#include <cmath>
#include <future>

#include "platform/base/heap.hpp"
#include "platform/shell/gtk/clipboard.hpp"
#include "platform/shell/gtk/monitors.hpp"
#include "platform/x11/capture.hpp"
#include "platform/x11/monitors.hpp"
#include "src/lib/panic.hpp"
#include "src/players/players.hpp"
#include "src/state/app_state.hpp"
#include "src/state/managed_names.hpp"
#include "src/system/probe.hpp"

namespace tolvo {
namespace {

constexpr std::size_t most_displays = 16;

// Clamps before the cast, because converting a double outside the range of int is undefined.
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest_int(double value) {
  return static_cast<int>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

std::int32_t to_points(std::int32_t pixels, double scale) { return nearest_int(pixels / scale); }
std::uint32_t to_points(std::uint32_t pixels, double scale) {
  return static_cast<std::uint32_t>(std::max(0.0, std::round(pixels / scale)));
}

}  // namespace

std::optional<pipeline::PointerPosition> ShellPointer::pointer_position() {
  // The shell already answers in logical pixels, which are our global points.
  auto answer = main_.call([] { return shell::pointer_position(); });
  // Two levels can be empty: the call to the main thread, and the position it brought back.
  if (!answer || !*answer) return std::nullopt;
  return pipeline::PointerPosition{double((*answer)->x), double((*answer)->y)};
}

Result<void, std::string> ShellClipboard::write_text(const std::string& text) {
  // On the main thread, waiting below would block the very loop that has to finish the write.
  if (main_.is_current()) return shell::write_clipboard_text_now(text);
  // The callback shares ownership of the promise, so a completion that arrives after the timeout
  // still has a live object to set. Giving up does not cancel the write: the text may still reach
  // the clipboard later.
  auto done = std::make_shared<std::promise<Result<void, std::string>>>();
  auto answer = done->get_future();
  shell::write_clipboard_text(main_.app(), text, [done](Result<void, std::string> outcome) { done->set_value(std::move(outcome)); });
  if (answer.wait_for(main_thread_wait) != std::future_status::ready) {
    return Err(std::string("the event loop did not answer in time"));
  }
  return answer.get();
}

// A failed open leaves `connection_` empty, so the next call tries again; an open one is kept. The
// lock is held while `work` runs, so `work` must not call back into this function: the mutex is
// not recursive. When `work` returns a Result itself, the outer error means no connection and the
// inner one is its own.
template <class Work>
auto X11Screen::with_connection(Work work) -> Result<std::invoke_result_t<Work&, x11::Connection&>, std::string> {
  std::lock_guard lock(mutex_);
  if (!connection_) {
    auto opened = x11::Connection::open();
    if (!opened) return Err(std::move(opened).error());
    connection_.emplace(std::move(*opened));
  }
  return work(*connection_);
}

bool X11Screen::preflight() {
  return with_connection([](x11::Connection&) { return true; }).ok();
}

Result<void, std::string> X11Screen::open_settings() {
  return Err(std::string("this desktop has no screen-recording settings; screen capture needs an X display"));
}

Result<std::vector<std::uint32_t>, std::string> X11Screen::display_ids() {
  auto listed = with_connection([](x11::Connection& c) { return x11::list_monitors(c); });
  if (!listed) return Err(std::move(listed).error());
  if (!*listed) return Err(std::move(*listed).error());
  std::vector<std::uint32_t> ids;
  for (const auto& monitor : **listed) {
    // Further monitors are left out without an error. The lookups by id below still search the
    // full list.
    if (ids.size() == most_displays) break;
    ids.push_back(monitor.id);
  }
  return ids;
}

std::optional<system::DisplayInfo> X11Screen::display_info(std::uint32_t id) {
  auto listed = with_connection([](x11::Connection& c) { return x11::list_monitors(c); });
  if (!listed || !*listed) return std::nullopt;
  for (const auto& m : **listed) {
    if (m.id != id) continue;
    // At scale 2, a 3840 by 2160 monitor at x 1920 is reported as 1920 by 1080 at x 960.
    return system::DisplayInfo{
        m.id,
        {to_points(m.bounds.x, scale_), to_points(m.bounds.y, scale_), to_points(m.bounds.width, scale_),
         to_points(m.bounds.height, scale_)},
        static_cast<float>(scale_),
        m.primary};
  }
  return std::nullopt;
}

Result<image::RgbaImage, std::string> X11Screen::capture_region(std::uint32_t id, std::int32_t left, std::int32_t top,
                                                                std::uint32_t width, std::uint32_t height) {
  // Looks the monitor up and captures under one hold of the connection. `left` and `top` count
  // from the monitor's own corner, in points.
  auto captured = with_connection([&](x11::Connection& c) -> Result<image::RgbaImage, std::string> {
    auto listed = x11::list_monitors(c);
    if (!listed) return Err(std::move(listed).error());
    auto monitor = std::ranges::find(*listed, id, &x11::Monitor::id);
    if (monitor == listed->end()) return Err(std::string("the display is no longer connected"));
    const auto& b = monitor->bounds;
    // In root-window pixels, kept inside the monitor so rounding cannot reach past the screen.
    const auto px_left = std::clamp<std::int64_t>(std::llround(left * scale_), 0, b.width);
    const auto px_top = std::clamp<std::int64_t>(std::llround(top * scale_), 0, b.height);
    // The limit is what remains right of `px_left`, which is at most the monitor's width, so it is
    // never negative. At scale 2 on a 3840 pixel wide monitor, left 1900 and width 50 become 3800
    // and 100, cut to 40.
    const auto px_width = std::clamp<std::int64_t>(std::llround(width * scale_), 0, b.width - px_left);
    const auto px_height = std::clamp<std::int64_t>(std::llround(height * scale_), 0, b.height - px_top);
    // A start at or past the far edge leaves nothing to capture and ends here, as does a requested
    // size of zero.
    if (px_width == 0 || px_height == 0) return Err(std::string("the region lies outside the display"));
    return x11::capture_region(c, {static_cast<std::int32_t>(b.x + px_left), static_cast<std::int32_t>(b.y + px_top),
                                   static_cast<std::uint32_t>(px_width), static_cast<std::uint32_t>(px_height)});
  });
  if (!captured) return Err(std::move(captured).error());
  return std::move(*captured);
}

// The link names the running binary itself, so the result does not depend on the working directory
// or on how the program was launched.
Result<std::filesystem::path, std::string> executable_folder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Err("cannot find the program's folder: " + error.message());
  return exe.parent_path();
}

double shell_scale_factor() {
  auto primary = shell::primary_monitor();
  return primary ? static_cast<double>(primary->scale_factor) : 1.0;
}

// Members are built in the order the class declares them: `main_` and `parts_` must stay ahead of
// the members made from them.
CaptureWiring::CaptureWiring(shell::Application& app, CaptureWiringParts parts)
    : main_(app),
      parts_(std::move(parts)),
      monitors_(main_),
      pointer_(main_),
      clipboard_(main_),
      screen_(shell_scale_factor()),
      roster_(parts_.states.get<players::Players>()),
      reader_(parts_.states.get<state::AppState>().recognizer, executable_folder) {
  trigger_ = std::make_unique<pipeline::PressTrigger>(pipeline::TriggerServices{
      parts_.states.get<state::AppState>(), pipeline::CAPTURE_PRESSES, pointer_, parts_.game_in_front,
      [this](pipeline::CaptureJob job) { post([this, job] { run_job(job); }); }});
}

void CaptureWiring::post(std::function<void()> job) {
  if (auto posted = workers_.post(std::move(job)); !posted) fatal("could not start a blocking worker: " + posted.error());
}

void CaptureWiring::start_recognizer_warmup() {
  post([this] { capture::warm_up_name_reader(parts_.states.get<state::AppState>().recognizer, executable_folder); });
}

// The services live on this call's stack and hold references to `capture` and `app`, so they are
// valid only until the job returns. `screen_` is passed twice, once as the image source and once
// as the access check.
void CaptureWiring::run_job(const pipeline::CaptureJob& job) {
  auto& app = parts_.states.get<state::AppState>();
  capture::CaptureServices capture{app, roster_, screen_, screen_, reader_, capture::resolve_with_profile_cache(app)};
  pipeline::JobServices services{
      app,
      monitors_,
      parts_.overlay,
      [&capture](std::int32_t x, std::int32_t y) { return capture::capture_and_read(capture, x, y); },
      clipboard_,
      [&app] { return pipeline::cached_lookups(app); },
      [this](history::HistoryEntry entry) { history::record_history_entry(parts_.history, std::move(entry)); },
      [this] { parts_.states.get<system::Probe>().forget_screen_access(); },
      pipeline::CAPTURE_TICKET};
  pipeline::run_capture_job(services, job);
  give_back_free_heap();  // the result is shown; the capture's images were freed on this worker thread
}

}  // namespace tolvo
