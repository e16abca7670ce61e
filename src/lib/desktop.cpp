#include "src/lib/desktop.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "build_config.hpp"
#include "platform/base/heap.hpp"
#include "platform/keychain/libsecret_store.hpp"
#include "platform/nn/thread_team.hpp"
#include "platform/notify/libnotify_display.hpp"
#include "platform/notify/notification_worker.hpp"
#include "platform/opener/opener.hpp"
#include "platform/paths/app_paths.hpp"
#include "platform/shell/assets/packs.hpp"
#include "platform/shell/gtk/application.hpp"
#include "platform/shell/gtk/main_window.hpp"
#include "platform/shell/gtk/page_scripts.hpp"
#include "platform/shell/single_instance/single_instance.hpp"
#include "src/commands/dispatch.hpp"
#include "src/commands/session_token.hpp"
#include "src/diagnostics/log.hpp"
#include "src/lib/app_services.hpp"
#include "src/lib/tray_bindings.hpp"
#include "src/lib/capture_bindings.hpp"
#include "src/lib/focus_bindings.hpp"
#include "src/lib/overlay_bindings.hpp"
#include "src/pipeline/capture_trigger.hpp"
#include "src/lib/panic.hpp"
#include "src/lib/reader_threads.hpp"
#include "src/lib/setup_states.hpp"
#include "src/lib/shell_bindings.hpp"
#include "src/lib/shortcut_bindings.hpp"
#include "src/lib/startup.hpp"
#include "src/players/player_watcher.hpp"
#include "src/state/managed_names.hpp"
#include "src/updates/build_settings.hpp"
#if TOLVO_TEST_CONTROL
#include "src/lib/test_control.hpp"
#endif

namespace tolvo {
namespace {

constexpr std::string_view deep_link_scheme = "tolvo";
constexpr std::string_view deep_link_event = "deep-link://new-url";
constexpr std::string_view page_log_target = "webview";
constexpr std::string_view website_data_folder = "webkit";

// Everything the running program holds. Made once and never freed: background threads keep using it
// until the process ends.
struct Desktop {
  explicit Desktop(std::vector<std::string> page_only_variables) : opener(std::move(page_only_variables)) {}

  paths::AppPaths paths{std::string(build::identifier)};
  state::StateRegistry states;
  std::unique_ptr<shell::Application> app;
  std::unique_ptr<shell::InstanceListener> instance;
  opener::XdgOpener opener;
  std::shared_ptr<keychain::LibsecretStore> secrets = std::make_shared<keychain::LibsecretStore>();
  notify::NotificationWorker notifier{std::make_unique<notify::LibnotifyDisplay>(std::string(build::product_name))};
  ShortcutBindings shortcuts;
  std::unique_ptr<AppSettingsEffects> settings_effects;
  std::unique_ptr<ShellAppPort> shell_port;
  std::unique_ptr<ShellHistoryEvents> history_events;
  std::unique_ptr<commands::CommandContext> commands;
  std::unique_ptr<TrayBindings> tray;
  std::unique_ptr<OverlayBindings> overlay;
  std::unique_ptr<FocusBindings> focus;
  std::unique_ptr<CaptureWiring> capture;
  players::SteadyWatchClock watch_clock;
  updates::UpdateSetup update_setup = updates::update_setup_for_running_program();
#if TOLVO_TEST_CONTROL
  std::unique_ptr<TestControl> control;
#endif
};

diagnostics::Level page_log_level(shell::PageLogLevel level) {
  switch (level) {
    case shell::PageLogLevel::trace: return diagnostics::Level::Trace;
    case shell::PageLogLevel::debug: return diagnostics::Level::Debug;
    case shell::PageLogLevel::info: return diagnostics::Level::Info;
    case shell::PageLogLevel::warn: return diagnostics::Level::Warn;
    case shell::PageLogLevel::error: return diagnostics::Level::Error;
  }
  return diagnostics::Level::Info;
}

// Local storage and cache storage persist under the data folder; without one they live for this run only.
std::filesystem::path website_data_dir(const paths::AppPaths& paths) {
  if (auto data = paths.data_dir()) return *data / website_data_folder;
  return std::filesystem::temp_directory_path() / (std::string(build::identifier) + "-" + std::to_string(::getpid())) /
         website_data_folder;
}

// Development and test builds only: "--dev-server" takes the pages from the front end's development server;
// "--automation" lets a WebDriver server (WebKitWebDriver, which starts the program) drive the windows.
struct TestOptions {
  bool dev_server = false;
  bool automation = false;
};

TestOptions test_options(int argc, const char* const* argv) {
  TestOptions options;
#if TOLVO_TEST_CONTROL
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--dev-server") options.dev_server = true;
    if (argument == "--automation") options.automation = true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return options;
}

shell::ShellConfig shell_config(Desktop& desktop, const TestOptions& options) {
  shell::ShellConfig config;
  if (options.dev_server) {
    config.dev_server_port = build::dev_server_port;
    config.developer_tools = true;
  }
  if (options.automation) config.automation_browser_name = std::string(build::product_name);
  config.user_agent = shell::linux_user_agent(build::product_name, build::version);
  // A page of ours keeps 35 to 60 MB of its own, far below WebKit's marks (fractions of the machine's memory),
  // so its process kept freed pages and stale caches. Past 24 MB each process sheds them every 30 s (WebKit's
  // own interval; every 10 s cost the idle mod panel's process a quarter of a point of a core). Collecting
  // garbage and dropping compiled code too held the overlay's process flat, but cost the mod panel's process a
  // point of a core or more while events came in, compiling its code again: that waits for 256 MB.
  config.page_memory =
      shell::PageMemoryMarks{.caches_above_mb = 24, .everything_above_mb = 256, .every = std::chrono::seconds(30)};
  config.website_data_dir = website_data_dir(desktop.paths);
  config.assets = shell::AssetSource::embedded({shell::packs::web_pages()});
  config.permissions = shell::PermissionTable::build(build::api_origin);
  config.open_in_browser = [&desktop](const std::string& url) {
    if (auto opened = desktop.opener.open_url(url); !opened) {
      diagnostics::warn(lib_target, "could not open a link in the browser: " + opened.error());
    }
  };
  config.on_page_log = [&desktop](const shell::PageLogLine& line) {
#if TOLVO_TEST_CONTROL
    if (desktop.control && desktop.control->take_page_log(line)) return;
#else
    (void)desktop;
#endif
    diagnostics::log(page_log_level(line.level), page_log_target, line.message);
  };
  config.on_warning = [](const std::string& message) { diagnostics::warn(lib_target, message); };
  return config;
}

// The shell's reply object, shared by the two completions of one call.
commands::CommandReply reply_through(shell::Responder responder) {
  auto shared = std::make_shared<shell::Responder>(std::move(responder));
  return {[shared](std::string json) { shared->resolve_json(std::move(json)); },
          [shared](std::string text) { shared->reject(std::move(text)); }};
}

void register_commands(Desktop& desktop) {
  auto& bridge = desktop.app->bridge();
  for (const auto& command : commands::command_table()) {
    auto handler = [&desktop](const shell::Invocation& call, shell::Responder responder) {
      // The invocation is this call's own copy; a command may zero a secret in its payload.
      auto* payload = const_cast<json::Value*>(&call.payload);
      // Channels are opened while the invocation lives; the sending end keeps its own link to the page.
      auto channel = [&call](std::string_view name) -> Result<std::function<void(const json::Value&)>, std::string> {
        auto opened = call.channel(name);
        if (!opened) return Err{std::move(opened).error()};
        return std::function<void(const json::Value&)>([sender = *opened](const json::Value& message) { sender.send(message); });
      };
      commands::dispatch_command(*desktop.commands, {call.command, payload, call.page.label, channel},
                                 reply_through(std::move(responder)));
    };
    if (command.runs == commands::CommandRuns::runtime) {
      bridge.add_async_command(std::string(command.name), std::move(handler));
    } else {
      bridge.add_command(std::string(command.name), std::move(handler));
    }
  }
}

// With closeToTray the window only hides; otherwise closing it ends the program. The close never
// destroys the window.
void attach_main_close_handler(Desktop& desktop) {
  shell::Window* main = desktop.app->window(main_window_label);
  if (!main) return;
  main->on_close_requested([&desktop, main] {
    if (desktop.states.get<state::AppState>().settings.read().behaviour.close_to_tray) {
      main->hide();
    } else {
      desktop.app->exit(0);
    }
    return true;
  });
}

void start_player_watch(Desktop& desktop, channel::Receiver<players::Wake> wake) {
  auto& app_state = desktop.states.get<state::AppState>();
  auto started = players::start_player_watcher(
      desktop.states.get<players::Players>(), std::move(wake),
      [&app_state] { return app_state.settings.read().behaviour.capture_enabled; }, desktop.watch_clock);
  if (!started) fatal(fmt_app_error(started.error()));
  started->detach();
}

// The capture trigger and its jobs, pressed by the capture shortcuts and run_capture.
void start_capture(Desktop& desktop) {
  auto* frontmost = &desktop.focus->queries();
  desktop.capture = std::make_unique<CaptureWiring>(
      *desktop.app,
      CaptureWiringParts{desktop.states, desktop.overlay->controller(),
                         {desktop.states.get<history::History>(), desktop.paths, *desktop.history_events},
                         [frontmost] { return focus::probe_frontmost(*frontmost) == focus::FrontmostKind::Roblox; }});
  desktop.commands->capture = &desktop.capture->trigger();
}

void setup(Desktop& desktop) {
  auto secrets = desktop.secrets;
  auto started = setup_states(desktop.states, desktop.paths,
                              {std::make_unique<ShellSystemQueries>(),
                               [secrets] { return commands::read_session_token(*secrets); },
                               {}});
  attach_main_close_handler(desktop);
  if (auto icon = desktop.tray->create_tray_icon(); !icon) fatal(fmt_app_error(icon.error()));
  if (auto panel = desktop.tray->create_tray_panel(); !panel) fatal(fmt_app_error(panel.error()));
  if (auto overlay = desktop.overlay->controller().ensure_overlay_panel(); !overlay) fatal(fmt_app_error(overlay.error()));
  start_capture(desktop);
  desktop.shortcuts.start(*desktop.app, desktop.states.get<state::AppState>(), desktop.capture->trigger(),
                          desktop.overlay->controller());
  auto& app_state = desktop.states.get<state::AppState>();
  auto watching = desktop.focus->start_watcher(
      {[&app_state] { return app_state.settings.read().behaviour.only_over_roblox; },
       [] { return pipeline::LAST_CAPTURE_IN_ROBLOX.load(); }});
  if (!watching) fatal(fmt_app_error(watching.error()));
  start_player_watch(desktop, std::move(started.player_wake));
  desktop.capture->start_recognizer_warmup();
}

void on_second_instance(Desktop& desktop, const shell::Activation& activation) {
  focus_main_window(*desktop.app);
  if (activation.link_too_long) {
    diagnostics::warn(lib_target, "dropped the deep link of a later launch: it is longer than " +
                                      std::to_string(shell::max_deep_link) + " characters");
  }
  if (!activation.deep_link) return;
  desktop.app->set_current_deep_links({*activation.deep_link});
  desktop.app->bridge().emit_to(std::string(main_window_label), std::string(deep_link_event),
                                json::Value::array({*activation.deep_link}));
}

// A launch that can neither hand itself to a running instance nor become the one instance ends here: two
// instances would overwrite each other's settings, keybinds and history.
[[noreturn]] void refuse_second_instance(const std::string& reason) {
  const std::string text = "Tolvo Dunmo cannot make sure that it runs only once, so this launch ends: " + reason;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

// Becomes the one instance, or hands the launch to the running one; ends the process when neither works.
std::variant<std::unique_ptr<shell::InstanceListener>, shell::Forwarded> claim_instance(
    const std::optional<std::string>& deep_link) {
  auto path = shell::instance_socket_path(build::identifier);
  if (!path) refuse_second_instance(path.error());
  auto claimed = shell::SingleInstance::acquire(*path, deep_link_scheme, deep_link);
  if (!claimed) refuse_second_instance(claimed.error());
  return std::move(*claimed);
}

}  // namespace

void run(int argc, const char* const* argv) {
  // First: it may start the program again.
  const auto thread_team = nn::adopt_thread_team(reader_thread_team(nn::available_processors()), argv);
  // Before any thread. Measured over a shift's mixes, the pages' optimizing compiler cost the mod panel's
  // process a quarter to a third of a point of a core more than it saved, and 4 to 10 MB it kept in each web
  // process.
  auto page_only_variables = shell::leave_page_scripts_unoptimized();
  // Over a shift, the heaps of threads that once worked on a capture kept growing by steps.
  limit_heap_arenas(2);
  install_panic_hook();
  diagnostics::install_logger();
  if (!thread_team) diagnostics::warn(lib_target, thread_team.error());

  const auto deep_link = shell::deep_link_argument(argc, argv, deep_link_scheme);
  auto claimed = claim_instance(deep_link);
  if (std::holds_alternative<shell::Forwarded>(claimed)) std::_Exit(0);

  auto* desktop = new Desktop(std::move(page_only_variables));
  desktop->instance = std::move(std::get<0>(claimed));

  auto app = shell::Application::create(shell_config(*desktop, test_options(argc, argv)));
  if (!app) fatal("failed to start Tolvo Dunmo: " + app.error());
  desktop->app = std::move(*app);
  if (deep_link) desktop->app->set_current_deep_links({*deep_link});
  desktop->shell_port = std::make_unique<ShellAppPort>(*desktop->app);
  desktop->history_events = std::make_unique<ShellHistoryEvents>(*desktop->app);
  desktop->overlay = std::make_unique<OverlayBindings>(*desktop->app, desktop->states);
  desktop->settings_effects =
      std::make_unique<AppSettingsEffects>(desktop->paths, desktop->shortcuts, desktop->overlay->controller());
  desktop->commands = std::make_unique<commands::CommandContext>(commands::CommandContext{
      desktop->states, desktop->paths, *desktop->shell_port, *desktop->settings_effects, desktop->shortcuts,
      *desktop->history_events, *desktop->secrets, desktop->notifier, desktop->opener});
  desktop->commands->updates = &desktop->update_setup;
  desktop->tray = std::make_unique<TrayBindings>(*desktop->app);
  desktop->commands->tray_panel = &desktop->tray->panel();
  desktop->commands->overlay = &desktop->overlay->controller();
  desktop->focus = std::make_unique<FocusBindings>(*desktop->app);
  register_commands(*desktop);

  auto main = desktop->app->create_window(shell::main_window_options(std::string(build::product_name)));
  if (!main) fatal("failed to start Tolvo Dunmo: " + main.error());
  // Launches since the socket was bound have been answered and waited; they reach the main window once
  // the event loop runs, after setup.
  desktop->instance->deliver_to([desktop](shell::Activation activation) {
    desktop->app->dispatch([desktop, activation = std::move(activation)] { on_second_instance(*desktop, activation); });
  });

  setup(*desktop);

#if TOLVO_TEST_CONTROL
  if (auto path = test_control_path()) {
    desktop->control = std::make_unique<TestControl>(*path);
    if (auto listening = desktop->control->start(*desktop->app); !listening) {
      diagnostics::warn(lib_target, "test control channel: " + listening.error());
    }
  }
#endif

  const int code = desktop->app->run();
  desktop->instance.reset();  // removes the instance socket
#if TOLVO_TEST_CONTROL
  if (desktop->control) desktop->control->stop_listening();
#endif
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace tolvo
