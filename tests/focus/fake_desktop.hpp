// The front-most application and the overlay window as the focus watcher sees them, set by the test.
#pragma once

#include <optional>
#include <vector>

#include "src/focus/focus_watcher.hpp"

namespace tolvo::testing {

inline constexpr std::int64_t our_pid = 4242;

class FakeFrontmost final : public focus::FrontmostQueries {
 public:
  std::optional<focus::FrontScene> front_scene() override {
    ++asked;
    return scene;
  }
  std::int64_t own_pid() override { return our_pid; }
  bool main_window_focused() override { return main_focused; }

  // One application with one ordinary window in front.
  void show_app(std::int64_t pid, std::string owner, std::optional<std::string> location = std::nullopt) {
    scene = focus::FrontScene{{pid, std::move(location)}, {{pid, 7, 800, 600, std::move(owner)}}};
  }

  std::optional<focus::FrontScene> scene;
  bool main_focused = false;
  int asked = 0;
};

class FakeConcealTarget final : public focus::ConcealTarget {
 public:
  bool overlay_exists() override { return present; }
  void set_ignore_input(bool ignore) override { ignoring.push_back(ignore); }
  void emit_conceal(bool conceal) override { sent.push_back(conceal); }

  bool present = true;
  std::vector<bool> ignoring;
  std::vector<bool> sent;
};

}  // namespace tolvo::testing
