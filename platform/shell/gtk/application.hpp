// The desktop shell: the GTK main loop, the windows by label, the asset scheme and the command bridge.
// Everything but dispatch() and exit() belongs to the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/shell/assets/asset_source.hpp"
#include "platform/shell/bridge/command_bridge.hpp"
#include "platform/shell/bridge/worker_pool.hpp"
#include "platform/shell/bridge/page_host.hpp"
#include "platform/shell/gtk/main_queue.hpp"
#include "platform/shell/gtk/page_memory.hpp"
#include "platform/shell/gtk/window.hpp"
#include "platform/shell/gtk/window_options.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace tolvo::shell {

enum class PageLogLevel { trace = 1, debug, info, warn, error };

struct PageLogLine {
  std::string label;  // the window whose page wrote it
  PageLogLevel level;
  std::string message;
};

struct ShellConfig {
  std::string user_agent;                  // see linux_user_agent()
  std::filesystem::path website_data_dir;  // local storage and cache storage live here across runs
  AssetSource assets;
  PermissionTable permissions;
  std::function<void(const std::string& url)> open_in_browser;  // https links leave the app through it
  std::function<void(const PageLogLine&)> on_page_log;
  std::function<void(const std::string&)> on_warning;  // the shell's own problems (dropped messages)
  bool developer_tools = false;
  // When the web processes give memory back; unset, WebKit's own marks hold.
  std::optional<PageMemoryMarks> page_memory;
  // Development builds only: the pages come from the development server on this loopback port, under the
  // development policy.
  std::optional<int> dev_server_port;
  // Test builds only: WebKit's automation (a WebDriver server) may drive the windows, and sees the program
  // under this browser name. Start fails in builds without automation.
  std::optional<std::string> automation_browser_name;
};

// "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) <product>/<version>"
std::string linux_user_agent(std::string_view product, std::string_view version);

class Application final : public PageHost {
 public:
  // Starts GTK on the calling thread, which becomes the main thread. Fails without a display.
  static Result<std::unique_ptr<Application>, std::string> create(ShellConfig config);
  ~Application() override;

  // Runs the main loop until exit(); returns the exit code.
  int run();
  // Any thread: ends the main loop with `code`.
  void exit(int code);
  // Any thread: runs `work` on the main thread, in order.
  void dispatch(std::function<void()> work) override;

  Result<Window*, std::string> create_window(WindowOptions options);
  Window* window(std::string_view label);
  std::vector<std::string> window_labels() const;

  CommandBridge& bridge() { return *bridge_; }

  // The deep links the application was opened with, answered by "plugin:deep-link|get_current".
  void set_current_deep_links(std::vector<std::string> links) { deep_links_ = std::move(links); }
  const std::vector<std::string>& current_deep_links() const { return deep_links_; }

  // PageHost
  void run_script(const PageRef& page, const std::string& script) override;
  std::vector<PageRef> pages(const std::string* label) override;

 private:
  friend class Window;
  friend void register_shell_plugins(Application& app);
  explicit Application(ShellConfig config);
  Result<void, std::string> start();
  static void serve_asset(WebKitURISchemeRequest* request, void* self);
  void serve_from_dev_server(WebKitURISchemeRequest* request, std::string path);
  void window_destroyed(const std::string& label);
  void page_message(Window& window, std::string_view text);
  void open_in_browser(const std::string& url);
  void warn(const std::string& message);
  const std::string& isolation_script() const { return isolation_script_; }
  const std::string& freeze_script() const { return freeze_script_; }
  bool automated() const { return config_.automation_browser_name.has_value(); }
  std::string page_bridge_script(const std::string& label) const;

  ShellConfig config_;
  MainQueue queue_;
  // Declared after the queue: its jobs post to the queue until the pool has joined them.
  std::unique_ptr<WorkerPool> dev_server_fetches_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::unique_ptr<CommandBridge> bridge_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::string first_window_;
  std::vector<std::string> deep_links_;
  std::string page_bridge_template_;
  std::string isolation_script_;
  std::string freeze_script_;
  std::optional<int> exit_code_;
  bool running_ = false;
};

}  // namespace tolvo::shell
