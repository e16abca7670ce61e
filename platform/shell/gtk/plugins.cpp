/*
 * Registers the commands that pages call through the bridge. A handler gets an Invocation, checks
 * what it needs from the payload, acts on the application, and answers through the Responder with
 * resolve or reject. The window commands look their window up by label when the call arrives
 * instead of keeping a pointer, since it may have closed by then. Handlers that use the
 * application hold it by reference, so it must outlive them.
 */
#include "platform/shell/gtk/plugins.hpp"

#include <string>

#include "platform/shell/gtk/application.hpp"
#include "platform/shell/plugins/clipboard_plugin.hpp"
#include "platform/shell/plugins/http_plugin.hpp"
#include "platform/shell/plugins/opener_plugin.hpp"

namespace tolvo::shell {
namespace {

using WindowAction = void (Window::*)();

// The full name is prefix plus command, so "minimize" is called as "plugin:window|minimize". The
// label comes from the calling page, not from the payload, so a page acts on its own window only.
void add_window_action(Application& app, const std::string& command, WindowAction action) {
  app.bridge().add_plugin_command("plugin:window|" + command, [&app, action](const Invocation& call, Responder reply) {
    Window* window = app.window(call.page.label);
    if (!window) return reply.reject("the window " + call.page.label + " is gone");
    (window->*action)();
    // This says the request was made, not that the window has changed: the window manager may act
    // later, and a close can still be turned down by the close handler.
    reply.resolve(nullptr);
  });
}

void add_window_query(Application& app, const std::string& command, bool (Window::*query)() const) {
  app.bridge().add_plugin_command("plugin:window|" + command, [&app, query](const Invocation& call, Responder reply) {
    Window* window = app.window(call.page.label);
    if (!window) return reply.reject("the window " + call.page.label + " is gone");
    reply.resolve((window->*query)());
  });
}

void register_window_plugin(Application& app) {
  add_window_action(app, "start_dragging", &Window::start_dragging);
  add_window_action(app, "minimize", &Window::minimize);
  add_window_action(app, "toggle_maximize", &Window::toggle_maximize);
  // Both command names lead to the same method.
  add_window_action(app, "internal_toggle_maximize", &Window::toggle_maximize);
  add_window_action(app, "close", &Window::close);
  add_window_action(app, "set_focus", &Window::focus);
  add_window_query(app, "is_maximized", &Window::is_maximized);
  add_window_query(app, "is_minimized", &Window::is_minimized);
  add_window_query(app, "is_focused", &Window::is_focused);
  add_window_query(app, "is_visible", &Window::is_visible);
  app.bridge().add_plugin_command("plugin:window|scale_factor", [&app](const Invocation& call, Responder reply) {
    Window* window = app.window(call.page.label);
    if (!window) return reply.reject("the window " + call.page.label + " is gone");
    reply.resolve(window->scale_factor());
  });
}

Result<std::string, std::string> event_name(const Invocation& call) {
  const auto event = call.payload.find("event");
  // The checks run left to right, so the value is read as a string only once it is known to exist
  // and to be one.
  if (event == call.payload.end() || !event->is_string() || !valid_event_name(event->get<std::string>())) {
    return Err(std::string("invalid event name: use letters, digits, '-', '/', ':' and '_'"));
  }
  return event->get<std::string>();
}

json::Value event_payload(const Invocation& call) {
  const auto payload = call.payload.find("payload");
  // A call without a payload sends null to the listeners and is not an error.
  return payload == call.payload.end() ? json::Value(nullptr) : *payload;
}

void register_event_plugin(Application& app) {
  app.bridge().add_plugin_command("plugin:event|emit", [&app](const Invocation& call, Responder reply) {
    auto event = event_name(call);
    if (!event) return reply.reject(event.error());
    app.bridge().emit(*event, event_payload(call));
    reply.resolve(nullptr);
  });
  app.bridge().add_plugin_command("plugin:event|emit_to", [&app](const Invocation& call, Responder reply) {
    auto event = event_name(call);
    if (!event) return reply.reject(event.error());
    const auto target = call.payload.find("target");
    if (target == call.payload.end() || !target->is_string()) return reply.reject("emit_to needs a target window label");
    // The reply does not tell the caller whether a window with that label exists.
    app.bridge().emit_to(target->get<std::string>(), *event, event_payload(call));
    reply.resolve(nullptr);
  });
}

void register_log_plugin(Application& app, std::function<void(const PageLogLine&)> sink) {
  // The handler keeps its own copy of the sink, so it does not depend on the function object
  // passed in.
  app.bridge().add_plugin_command("plugin:log|log", [sink](const Invocation& call, Responder reply) {
    const auto level = call.payload.find("level");
    const auto message = call.payload.find("message");
    // A missing level, 0, 6 or the text "3" is refused here, which keeps the cast to PageLogLevel
    // below within 1 to 5.
    if (level == call.payload.end() || !level->is_number_integer() || level->get<int>() < 1 || level->get<int>() > 5 ||
        message == call.payload.end() || !message->is_string()) {
      return reply.reject("a log line needs a level from 1 to 5 and a message");
    }
    // Without a sink the line is dropped, and the page still gets a success.
    if (sink) sink({call.page.label, static_cast<PageLogLevel>(level->get<int>()), message->get<std::string>()});
    reply.resolve(nullptr);
  });
}

void register_deep_link_plugin(Application& app) {
  app.bridge().add_plugin_command("plugin:deep-link|get_current", [&app](const Invocation&, Responder reply) {
    const auto& links = app.current_deep_links();
    // No links is answered with null, not with an empty list.
    if (links.empty()) return reply.resolve(nullptr);
    reply.resolve(json::Value(links));
  });
}

}  // namespace

void register_shell_plugins(Application& app) {
  register_window_plugin(app);
  register_event_plugin(app);
  register_log_plugin(app, app.config_.on_page_log);
  register_deep_link_plugin(app);
  register_http_plugin(app, app.config_.user_agent);
  register_opener_plugin(app, app.config_.open_in_browser);
  register_clipboard_plugin(app);
}

}  // namespace tolvo::shell
