// Window "overlay" over the desktop shell. On X11 the floating panel is the window's hints: kept above,
// on every workspace, out of the task bar and pager, an RGBA visual, not focused when it maps (it takes
// the keyboard only when the user clicks into the card).
#pragma once

#include "src/lib/main_thread_call.hpp"
#include "src/overlay/overlay_controller.hpp"
#include "src/overlay/overlay_window.hpp"
#include "src/overlay/thread_delays.hpp"
#include "src/state/registry.hpp"

namespace tolvo {

shell::WindowOptions overlay_window_options();

class ShellOverlayWindow final : public overlay::OverlayWindow {
 public:
  explicit ShellOverlayWindow(MainThread& main) : main_(main) {}

  bool exists() override;
  Result<bool, std::string> create_if_missing() override;
  Result<void, std::string> make_panel() override;
  Result<bool, std::string> is_visible() override;
  Result<void, std::string> hide() override;
  void show_panel() override;
  Result<double, std::string> scale_factor() override;
  Result<overlay::PhysicalPoint, std::string> outer_position() override;
  Result<std::optional<overlay::MonitorRect>, std::string> current_monitor() override;
  Result<void, std::string> set_size(double width, double height) override;
  Result<void, std::string> set_position(double x, double y) override;
  Result<void, std::string> set_outer_position(int x, int y) override;
  Result<void, std::string> emit(std::string_view event, std::string payload_json) override;
  void post(std::function<void()> work) override { main_.post(std::move(work)); }

 private:
  // Runs `work` with the window on the main thread; an error when the window does not exist.
  template <class Work>
  auto with_window(Work work) -> Result<std::invoke_result_t<Work&, shell::Window&>, std::string>;

  MainThread& main_;
};

// The program's overlay: made on the main thread, lives for the whole process.
class OverlayBindings {
 public:
  OverlayBindings(shell::Application& app, const state::StateRegistry& states);
  overlay::OverlayController& controller() { return controller_; }

 private:
  MainThread main_;
  ShellOverlayWindow window_{main_};
  overlay::ThreadDelays delays_;
  overlay::OverlayController controller_;
};

}  // namespace tolvo
