// The tray icon and the tray panel on the desktop shell. Main thread only.
#pragma once

#include <memory>

#include "platform/shell/gtk/application.hpp"
#include "platform/tray/tray_icon.hpp"
#include "src/error/app_error.hpp"
#include "src/lib/shell_monitor_query.hpp"
#include "src/tray/tray_panel.hpp"

namespace tolvo {

inline constexpr std::string_view tray_icon_id = "main-tray";

// Window "panel" looked up by label for every operation, so a panel closed in the meantime is an error
// rather than a dangling window.
class ShellPanelWindow final : public tray::PanelWindow {
 public:
  explicit ShellPanelWindow(shell::Application& app) : app_(app) {}
  // Where the window's focus changes go; set before the window is created.
  void on_focus_changed(std::function<void(bool)> handler) { on_focus_changed_ = std::move(handler); }

  bool exists() override { return app_.window(tray::panel_label) != nullptr; }
  Result<void, std::string> create() override;
  Result<bool, std::string> is_visible() override;
  Result<void, std::string> hide() override;
  Result<void, std::string> show() override;
  Result<void, std::string> focus() override;
  Result<void, std::string> move(tray::LogicalPoint top_left) override;
  Result<void, std::string> set_size(double width, double height) override;
  std::optional<double> inner_height_pixels() override;
  std::optional<double> scale() override;

 private:
  Result<shell::Window*, std::string> panel();

  shell::Application& app_;
  std::function<void(bool)> on_focus_changed_;
};

class ShellDisplays final : public tray::Displays {
 public:
  explicit ShellDisplays(MainThread& main) : monitors_(main) {}
  std::optional<double> main_display_scale() override;
  Result<std::optional<tray::MonitorArea>, std::string> monitor_at(tray::LogicalPoint point) override;

 private:
  ShellMonitorQuery monitors_;
};

// The panel, its window and the icon, made once by start-up and kept for the life of the process.
class TrayBindings {
 public:
  explicit TrayBindings(shell::Application& app);
  TrayBindings(const TrayBindings&) = delete;
  TrayBindings& operator=(const TrayBindings&) = delete;

  // Builds window "panel" hidden unless it exists already.
  Result<void, AppError> create_tray_panel();
  // Puts the application's window icon in the tray.
  Result<void, AppError> create_tray_icon();

  tray::TrayPanel& panel() { return panel_; }
  trayicon::TrayIcon* icon() { return icon_.get(); }

 private:
  MainThread main_;
  ShellPanelWindow window_;
  ShellDisplays displays_;
  tray::PanelMarks marks_;
  tray::TrayPanel panel_;
  std::unique_ptr<trayicon::TrayIcon> icon_;
};

}  // namespace tolvo
