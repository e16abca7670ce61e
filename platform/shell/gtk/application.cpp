/*
 * Owns the GTK and WebKit side of the shell: the web context and its settings, the windows, the
 * command bridge and the handler that serves page files. create() builds the object and runs
 * start(), which must succeed before windows are created or run() enters the main loop. Messages
 * from a page go through page_message() to the bridge, and answers return through dispatch() and
 * run_script(). Page files come from the asset source or, when a port is configured, from a
 * development server fetched on worker threads. Other threads hand GTK and WebKit work to the main
 * thread with dispatch().
 */
#include "platform/shell/gtk/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "build_config.hpp"
#include "platform/shell/assets/dev_server.hpp"
#include "platform/shell/assets/packs.hpp"
#include "platform/shell/bridge/page_script.hpp"
#include "platform/shell/gtk/automation.hpp"
#include "platform/shell/gtk/page_recovery.hpp"
#include "platform/shell/gtk/plugins.hpp"
#include "platform/shell/gtk/test_network_routing.hpp"
#include "platform/shell/gtk/window_icon.hpp"
#include "platform/shell/security/app_origin.hpp"
#include "platform/shell/security/content_policy.hpp"

namespace tolvo::shell {
namespace {

constexpr std::string_view message_event = "tolvo-shell:message";
constexpr std::string_view message_handler = "tolvoIpc";

Result<std::string, std::string> shell_script(std::string_view path) {
  auto asset = AssetSource::embedded({packs::shell_scripts()}).load(path);
  if (!asset) return Err("the shell script " + std::string(path) + " is missing from the build");
  return std::move(asset->bytes);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

void finish_with(WebKitURISchemeRequest* request, int status, const char* reason, std::string bytes,
                 std::string_view mime_type, const std::string* policy) {
  const gsize length = bytes.size();
  // g_bytes_new copies the data, so bytes may go when this function returns. Stream and response
  // then hold their own references, and each local one is dropped as soon as it has been passed
  // on.
  GBytes* data = g_bytes_new(bytes.data(), length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, std::string(mime_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(mime_type).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (policy) soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  // The response takes over the headers, so they are not released here, unlike the other objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Every window of the application shows the application's icon.
void set_default_icon(const RgbaImage& icon) {
  GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  // The pixels are tightly packed RGBA with 8 bits per channel, so a row takes four bytes per
  // pixel: 64 pixels make 256 bytes. The icon's data must hold height such rows.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  g_bytes_unref(pixels);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

std::string linux_user_agent(std::string_view product, std::string_view version) {
  std::string token;
  for (char c : product) {
    // A space would split the product into two user agent tokens; "My App" with version "1.2" ends
    // up as MyApp/1.2.
    if (c != ' ') token += c;
  }
  return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) " + token + "/" +
         std::string(version);
}

Result<std::unique_ptr<Application>, std::string> Application::create(ShellConfig config) {
  // GTK has to be initialised before start() creates any WebKit or GTK object; without a display
  // this returns an error instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) return Err(std::string("cannot open a display for the windows"));
  std::unique_ptr<Application> app(new Application(std::move(config)));
  auto started = app->start();
  if (!started) return Err(started.error());
  return app;
}

Application::Application(ShellConfig config) : config_(std::move(config)) {}

Result<void, std::string> Application::start() {
  auto bridge_script = shell_script("/bridge/page_bridge.js");
  auto glue = shell_script("/bridge/isolation_bridge.js");
  auto freeze = shell_script("/bridge/freeze_prototype.js");
  auto hook = shell_script("/isolation/ipc-allowlist.js");
  if (!bridge_script) return Err(bridge_script.error());
  if (!glue) return Err(glue.error());
  if (!freeze) return Err(freeze.error());
  if (!hook) return Err(hook.error());
  page_bridge_template_ = std::move(*bridge_script);
  // The inserted literals bring their own quotes, so the placeholders must stand bare in the
  // scripts. Both scripts get the event name from one constant, because the two ends have to agree
  // on it.
  replace_all(page_bridge_template_, "__TOLVO_MESSAGE_EVENT__", js_string_literal(message_event));
  replace_all(*glue, "__TOLVO_MESSAGE_EVENT__", js_string_literal(message_event));
  replace_all(*glue, "__TOLVO_HANDLER__", js_string_literal(message_handler));
  // The hook comes first in the joined script, so whatever it defines is in place when the glue
  // runs.
  isolation_script_ = *hook + "\n" + *glue;
  freeze_script_ = std::move(*freeze);

  MemoryPressureSettings pressure;
  if (config_.page_memory) {
    auto settings = memory_pressure_settings(*config_.page_memory);
    if (!settings) return Err(settings.error());
    pressure = std::move(*settings);
  }
  const auto data_dir = config_.website_data_dir / "data";
  const auto cache_dir = config_.website_data_dir / "cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  // Memory pressure settings can only be given while the context is being constructed, hence the
  // direct g_object_new call. The context keeps its own reference to the data manager, so the
  // local one is released below.
  context_ = pressure ? WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                        "memory-pressure-settings", pressure.get(), nullptr))
                      : webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  if constexpr (build::test_build) {
    // In a test build, a failure to set up the routing is only logged and start-up goes on.
    if (auto routed = route_page_loads_to_loopback(context_); !routed) g_warning("%s", routed.error().c_str());
  }
  // The windows show the program's own pages and never browse: no back-forward cache, small memory caches.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The scheme is registered before any window can load a page. `this` is passed as plain user
  // data, which serve_asset() casts back.
  webkit_web_context_register_uri_scheme(context_, std::string(app_scheme).c_str(),
                                         reinterpret_cast<WebKitURISchemeRequestCallback>(&Application::serve_asset),
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(app_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(app_scheme).c_str());
  if (automated()) {
    // No window exists yet, so the view is looked up on each call. The result is null before the
    // first window is created and after it has been destroyed.
    auto first_view = [this]() -> WebKitWebView* {
      Window* first = window(first_window_);
      return first ? first->web_view() : nullptr;
    };
    if (!allow_automation(context_, {*config_.automation_browser_name, std::move(first_view)})) {
      return Err(std::string("this build cannot be driven by automation"));
    }
  }

  settings_ = webkit_settings_new();
  webkit_settings_set_user_agent(settings_, config_.user_agent.c_str());
  webkit_settings_set_enable_developer_extras(settings_, config_.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings_, FALSE);
  // WebKit's automation takes its screenshots from composited frames, which this policy never makes.
  if (!automated()) webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  auto icon = default_window_icon();
  if (!icon) return Err(icon.error());
  set_default_icon(*icon);

  // The fetch threads exist only when a port is configured, the same condition under which
  // serve_asset() uses them.
  if (config_.dev_server_port) dev_server_fetches_ = std::make_unique<WorkerPool>(4);
  bridge_ = std::make_unique<CommandBridge>(*this, config_.permissions);
  register_shell_plugins(*this);
  return Ok{};
}

Application::~Application() {
  bridge_.reset();  // joins the command threads; answers after this point are dropped
  windows_.clear();
  // Both pointers may still be unset if start() returned early with an error.
  if (settings_) g_object_unref(settings_);
  if (context_) g_object_unref(context_);
}

int Application::run() {
  // An exit request handled before the main loop began has already left its code, so the loop is
  // not entered at all.
  if (exit_code_) return *exit_code_;
  running_ = true;
  gtk_main();
  running_ = false;
  return exit_code_.value_or(0);
}

void Application::exit(int code) {
  // Going through dispatch() sets the code on the main thread, whichever thread asks. The first
  // code wins, and gtk_main_quit() is called only while run() is inside gtk_main().
  dispatch([this, code] {
    if (exit_code_) return;
    exit_code_ = code;
    if (running_) gtk_main_quit();
  });
}

void Application::dispatch(std::function<void()> work) { queue_.post(std::move(work)); }

Result<Window*, std::string> Application::create_window(WindowOptions options) {
  if (options.label.empty()) return Err(std::string("a window needs a label"));
  // This also finds a window whose GTK part is already destroyed, so its label becomes free only
  // after the job from window_destroyed() has erased the entry.
  if (windows_.count(options.label)) return Err("a window labelled " + options.label + " already exists");
  // Copied first, because options is moved into the window on the next line.
  const std::string label = options.label;
  std::unique_ptr<Window> window(new Window(*this, std::move(options)));
  window->build();
  recover_page_of(window->web_view(), label, [this](const std::string& message) { warn(message); });
  Window* created = window.get();
  windows_.emplace(label, std::move(window));
  if (first_window_.empty()) first_window_ = label;
  return created;
}

Window* Application::window(std::string_view label) {
  const auto found = windows_.find(label);
  // An entry whose GTK window is gone counts as absent, although its object stays in the map until
  // it is erased.
  return found == windows_.end() || !found->second->gtk_window() ? nullptr : found->second.get();
}

std::vector<std::string> Application::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) {
    if (window->gtk_window()) labels.push_back(label);
  }
  return labels;
}

void Application::run_script(const PageRef& page, const std::string& script) {
  Window* target = window(page.label);
  // The generation tells documents of one window apart: an answer addressed to generation 3 is
  // dropped once the window shows generation 4.
  if (target && target->page().generation == page.generation) target->run_script(script);
}

std::vector<PageRef> Application::pages(const std::string* label) {
  std::vector<PageRef> refs;
  for (const auto& [name, window] : windows_) {
    if (window->gtk_window() && (!label || *label == name)) refs.push_back(window->page());
  }
  return refs;
}

void Application::window_destroyed(const std::string& label) {
  // The window object goes once GTK has finished with the destroy signal.
  dispatch([this, label] {
    const auto found = windows_.find(label);
    // The state is checked again when the job runs, so an entry under this label that has a live
    // GTK window is left alone.
    if (found != windows_.end() && !found->second->gtk_window()) windows_.erase(found);
  });
}

void Application::page_message(Window& window, std::string_view text) {
  auto received = bridge_->receive(window.page(), window.url(), text);
  // The page gets no message about this from here; the warning is the only trace of a text that
  // could not be parsed.
  if (!received) warn("dropped a command message from " + window.label() + ": " + received.error());
}

void Application::open_in_browser(const std::string& url) {
  if (config_.open_in_browser) config_.open_in_browser(url);
}

void Application::warn(const std::string& message) {
  if (config_.on_warning) config_.on_warning(message);
}

std::string Application::page_bridge_script(const std::string& label) const {
  // Works on a copy, so the template keeps its label placeholder for the next window.
  std::string script = page_bridge_template_;
  replace_all(script, "__TOLVO_LABEL__", js_string_literal(label));
  return script;
}

void Application::serve_asset(WebKitURISchemeRequest* request, void* self) {
  auto* app = static_cast<Application*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The address is checked before any file lookup; a URL outside the app gets the same 404 text as
  // a missing file.
  if (!uri || !is_app_url(uri)) {
    finish_with(request, 404, "Not Found", "not found", "text/plain; charset=utf-8", nullptr);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (app->config_.dev_server_port) {
    app->serve_from_dev_server(request, path ? path : "/");
    return;
  }
  auto asset = app->config_.assets.load(path ? path : "/");
  if (!asset) {
    // Only a missing asset is reported as 404; every other load error becomes a 500.
    const bool missing = asset.error() == AssetError::not_found;
    finish_with(request, missing ? 404 : 500, missing ? "Not Found" : "Internal Error",
                missing ? "not found" : "unreadable", "text/plain; charset=utf-8", nullptr);
    return;
  }
  std::string policy;
  const bool html = asset->mime_type.starts_with("text/html");
  // The policy is built per page, because it includes the hashes of that page's own inline
  // scripts. Other file types are sent without one.
  if (html) policy = policy_for_page(production_content_policy(), asset->script_hashes);
  finish_with(request, 200, "OK", std::move(asset->bytes), asset->mime_type, html ? &policy : nullptr);
}

// The development server answers slowly (it compiles on request), so the main loop never waits for it.
void Application::serve_from_dev_server(WebKitURISchemeRequest* request, std::string path) {
  // WebKit's request has to outlive this callback, so a reference is held by the shared_ptr that
  // both lambdas copy; the last copy to go releases it.
  std::shared_ptr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
  const int port = *config_.dev_server_port;
  dev_server_fetches_->post([this, held, port, path = std::move(path)] {
    auto reply = DevServer(port).fetch(path);
    // The fetch blocks on a pool thread, but the request must be finished on the main thread, so
    // the reply is moved into a second job.
    dispatch([this, held, port, reply = std::move(reply)]() mutable {
      if (!reply) {
        warn(reply.error());
        finish_with(held.get(), 502, "Bad Gateway", reply.error(), "text/plain; charset=utf-8", nullptr);
        return;
      }
      const bool html = reply->content_type.starts_with("text/html");
      // No script hashes are passed here, and the policy depends on the port. It is attached only
      // when the reply is HTML.
      const std::string policy = policy_for_page(development_content_policy(port), {});
      // The server's own status reaches the page, so a 404 from it stays a 404; only a failed
      // fetch turns into the 502 above.
      finish_with(held.get(), static_cast<int>(reply->status), reply->status < 400 ? "OK" : "Error",
                  std::move(reply->bytes), reply->content_type, html ? &policy : nullptr);
    });
  });
}

}  // namespace tolvo::shell
