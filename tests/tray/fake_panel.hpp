// A panel window and displays in memory: every call is recorded, and any operation can be made to fail.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "src/tray/tray_panel.hpp"

namespace tolvo::tray::testing {

// Tests set the public fields to choose the starting state, put operation names in failing to make
// them fail, and read calls for the order in which things happened.
class FakePanelWindow final : public PanelWindow {
 public:
  bool exists() override { return created; }
  Result<void, std::string> create() override { return step("create", [&] { created = true; }); }
  // Written out instead of using step, because it answers a value.
  Result<bool, std::string> is_visible() override {
    calls.push_back("is_visible");
    if (failing.contains("is_visible")) return Err(std::string("no answer"));
    return visible;
  }
  Result<void, std::string> hide() override { return step("hide", [&] { visible = false; }); }
  Result<void, std::string> show() override { return step("show", [&] { visible = true; }); }
  Result<void, std::string> focus() override { return step("focus", [] {}); }
  Result<void, std::string> move(LogicalPoint top_left) override {
    return step("move", [&] { position = top_left; });
  }
  Result<void, std::string> set_size(double width, double height) override {
    return step("set_size", [&] {
      size = {width, height};
      // Mirrors a real window, whose inner height is in physical pixels: a height of 80 at scale
      // 1.5 gives 120. Without a scale, 1 is used.
      inner_pixels = height * (own_scale ? *own_scale : 1.0);
    });
  }
  std::optional<double> inner_height_pixels() override { return inner_pixels; }
  std::optional<double> scale() override { return own_scale; }

  bool created = false;
  bool visible = false;
  std::optional<LogicalPoint> position;
  std::optional<std::pair<double, double>> size;
  std::optional<double> inner_pixels = 104;
  std::optional<double> own_scale = 1;
  std::set<std::string> failing;
  std::vector<std::string> calls;

 private:
  // Records the name first and applies the effect last, so a refused operation appears in calls
  // but leaves the state unchanged.
  template <class Effect>
  Result<void, std::string> step(const std::string& name, Effect effect) {
    calls.push_back(name);
    if (failing.contains(name)) return Err(name + " refused");
    effect();
    return Ok{};
  }
};

class FakeDisplays final : public Displays {
 public:
  std::optional<double> main_display_scale() override { return main_scale; }
  Result<std::optional<MonitorArea>, std::string> monitor_at(LogicalPoint point) override {
    // Kept even when the lookup then fails, so tests can check which point was asked for.
    looked_up.push_back(point);
    if (lookup_error) return Err(*lookup_error);
    for (const auto& m : monitors) {
      const double g = m.scale;
      // Monitor areas are in physical pixels and the point is logical, so each edge is divided by
      // that monitor's scale. A monitor 3840 wide at scale 2 covers x from 0 up to, but not
      // including, 1920, so neighbours do not both claim a shared edge.
      if (point.x >= m.x / g && point.y >= m.y / g && point.x < (m.x + m.width) / g && point.y < (m.y + m.height) / g) {
        return std::optional<MonitorArea>(m);
      }
    }
    // No monitor at the point is a success with an empty value, distinct from a failed lookup.
    return std::optional<MonitorArea>();
  }

  std::optional<double> main_scale = 1;
  std::vector<MonitorArea> monitors{{0, 0, 1920, 1080, 1}};
  std::optional<std::string> lookup_error;
  std::vector<LogicalPoint> looked_up;
};

}  // namespace tolvo::tray::testing
