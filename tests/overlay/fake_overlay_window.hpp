// An overlay window in memory: what was asked of it, and failures on request. Its position is where it
// was last put, as the shell reports a window the window manager has not answered yet.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/overlay/overlay_window.hpp"

namespace tolvo::testing {

class FakeOverlayWindow final : public overlay::OverlayWindow {
 public:
  bool exists() override { return present; }
  Result<bool, std::string> create_if_missing() override {
    if (fail_create) return Err(*fail_create);
    if (present) return false;
    present = true;
    ++created;
    return true;
  }
  Result<void, std::string> make_panel() override {
    if (fail_panel) return Err(*fail_panel);
    panel = true;
    return Ok{};
  }
  Result<bool, std::string> is_visible() override {
    if (fail_visibility) return Err(*fail_visibility);
    return visible;
  }
  Result<void, std::string> hide() override {
    ++hides;
    visible = false;
    return Ok{};
  }
  void show_panel() override {
    ++shows;
    visible = true;
  }
  Result<double, std::string> scale_factor() override { return scale; }
  Result<overlay::PhysicalPoint, std::string> outer_position() override {
    if (fail_position) return Err(*fail_position);
    return position;
  }
  Result<std::optional<overlay::MonitorRect>, std::string> current_monitor() override {
    if (fail_monitor) return Err(*fail_monitor);
    return monitor;
  }
  Result<void, std::string> set_size(double width, double height) override {
    sizes.emplace_back(width, height);
    return Ok{};
  }
  Result<void, std::string> set_position(double x, double y) override {
    moves.push_back({x, y});
    position = {x * scale, y * scale};
    return Ok{};
  }
  Result<void, std::string> set_outer_position(int x, int y) override {
    pixel_moves.emplace_back(x, y);
    // A window manager that keeps the window off by `placement_drift` the first time.
    position = {static_cast<double>(x) + placement_drift, static_cast<double>(y)};
    placement_drift = 0;
    return Ok{};
  }
  Result<void, std::string> emit(std::string_view event, std::string payload_json) override {
    if (!present || fail_emit) return Err(std::string("cannot emit"));
    events.emplace_back(event, std::move(payload_json));
    return Ok{};
  }
  void post(std::function<void()> work) override { posted.push_back(std::move(work)); }

  // Runs the main-thread work in the order it was posted.
  void run_posted() {
    while (!posted.empty()) {
      auto work = std::move(posted.front());
      posted.erase(posted.begin());
      work();
    }
  }

  bool present = true;
  bool visible = false;
  bool panel = false;
  double scale = 1;
  overlay::PhysicalPoint position;
  std::optional<overlay::MonitorRect> monitor;
  double placement_drift = 0;

  std::optional<std::string> fail_create;
  std::optional<std::string> fail_panel;
  std::optional<std::string> fail_visibility;
  std::optional<std::string> fail_position;
  std::optional<std::string> fail_monitor;
  bool fail_emit = false;

  int created = 0;
  int hides = 0;
  int shows = 0;
  std::vector<std::pair<double, double>> sizes;
  std::vector<overlay::PhysicalPoint> moves;  // logical points
  std::vector<std::pair<int, int>> pixel_moves;
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::function<void()>> posted;
};

// Delayed work that waits for the test to let it run.
class ManualDelays final : public overlay::DelayedWork {
 public:
  void after(std::chrono::nanoseconds delay, std::function<void()> work) override {
    pending.push_back({delay, std::move(work)});
  }
  // Runs the delayed work in the order it was scheduled.
  void run_all() {
    auto due = std::move(pending);
    pending.clear();
    for (auto& item : due) item.work();
  }

  struct Item {
    std::chrono::nanoseconds delay;
    std::function<void()> work;
  };
  std::vector<Item> pending;
};

class RecordingCloseKey final : public overlay::CloseKeyControl {
 public:
  void sync_close_key(bool overlay_visible) override { seen.push_back(overlay_visible); }
  std::vector<bool> seen;
};

}  // namespace tolvo::testing
