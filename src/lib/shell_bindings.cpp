#include "src/lib/shell_bindings.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "platform/shell/gtk/monitors.hpp"
#include "src/system/game_process.hpp"

namespace tolvo {
namespace {

// The probe runs on a worker; a main loop that does not answer in this time gives no displays.
constexpr std::chrono::seconds monitor_wait{2};

system::DisplayInfo display_info(std::uint32_t id, const shell::MonitorInfo& monitor) {
  const auto& g = monitor.geometry;
  return {id,
          {g.x, g.y, static_cast<std::uint32_t>(std::max(g.width, 0)), static_cast<std::uint32_t>(std::max(g.height, 0))},
          static_cast<float>(monitor.scale_factor),
          monitor.primary};
}

}  // namespace

void focus_main_window(shell::Application& app) {
  shell::Window* main = app.window(main_window_label);
  if (!main) return;
  main->show();
  main->unminimize();
  main->focus();
}

void ShellHistoryEvents::emit_to(std::string_view window, std::string_view event, const std::string& payload) {
  auto parsed = json::Value::parse(payload, nullptr, false);
  if (parsed.is_discarded()) return;
  app_.dispatch([app = &app_, window = std::string(window), event = std::string(event),
                 parsed = std::move(parsed)]() mutable {
    app->bridge().emit_to(std::move(window), std::move(event), std::move(parsed));
  });
}

Result<std::vector<system::DisplayInfo>, std::string> ShellSystemQueries::list_displays() {
  auto answer = std::make_shared<std::promise<std::vector<shell::MonitorInfo>>>();
  auto monitors = answer->get_future();
  app_.dispatch([answer] { answer->set_value(shell::all_monitors()); });
  if (monitors.wait_for(monitor_wait) != std::future_status::ready) {
    return Err(std::string("the main loop did not list the displays in time"));
  }
  std::vector<system::DisplayInfo> displays;
  std::uint32_t id = 0;
  for (const auto& monitor : monitors.get()) displays.push_back(display_info(id++, monitor));
  return displays;
}

bool ShellSystemQueries::game_running() { return system::any_game_process(); }

}  // namespace tolvo
