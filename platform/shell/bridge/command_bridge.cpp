/*
 * Takes command messages from pages, decides whether each may run, and calls the registered
 * handler; it also broadcasts events to the pages. receive() parses the text, applies the
 * allowlist, then takes either the plugin path with its permission table or the path for the app's
 * own pages. Each call carries a Responder that owns its answer, and all outgoing traffic passes
 * through the shared link_, which the destructor cuts. Handlers must be registered before messages
 * arrive, since the maps have no lock.
 */
#include "platform/shell/bridge/command_bridge.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/shell/bridge/command_message.hpp"
#include "platform/shell/bridge/page_script.hpp"
#include "platform/shell/security/app_origin.hpp"
#include "platform/shell/security/ipc_allowlist.hpp"

namespace tolvo::shell {
namespace {

// An exception derived from std::exception stops here instead of unwinding into the main loop or a
// pool thread. A handler may also keep the responder and answer after it has returned.
void run_guarded(const CommandHandler& handler, const Invocation& invocation, Responder responder) {
  try {
    handler(invocation, std::move(responder));
  } catch (const std::exception& error) {
    // The responder was moved into the handler; if it had not answered, it rejects as it is dropped.
    (void)error;
  }
}

}  // namespace

Result<Channel, std::string> Invocation::channel(std::string_view name) const {
  const auto found = payload.find(std::string(name));
  // find() gives end() for a payload that is not an object, as a plugin command may have, so that
  // case ends in the same error as a missing argument.
  if (found == payload.end() || !found->is_string()) {
    return Err("invalid args `" + std::string(name) + "` for command `" + command + "`: expected a channel");
  }
  const auto id = parse_channel_id(found->get_ref<const std::string&>());
  if (!id) return Err("invalid args `" + std::string(name) + "` for command `" + command + "`: expected a channel");
  return Channel(link, page, *id);
}

bool valid_event_name(std::string_view name) {
  // "update/progress:1" passes; an empty name, "a b" and "a.b" do not. The unsigned char parameter
  // keeps isalnum defined for bytes above 127.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

CommandBridge::CommandBridge(PageHost& host, PermissionTable permissions)
    : link_(std::make_shared<PageLink>(host)), permissions_(std::move(permissions)) {}

// The cut comes before any member is destroyed. workers_ is declared last and so goes first;
// handlers still finishing then find a cut link, which their own shared_ptr keeps alive.
CommandBridge::~CommandBridge() { link_->cut(); }

void CommandBridge::add_command(std::string name, CommandHandler handler) {
  // Both kinds of command share one map, so registering a name again replaces the earlier handler
  // along with its threading choice.
  commands_[std::move(name)] = Entry{std::move(handler), false};
}

void CommandBridge::add_async_command(std::string name, CommandHandler handler) {
  commands_[std::move(name)] = Entry{std::move(handler), true};
}

void CommandBridge::add_plugin_command(std::string key, CommandHandler handler) {
  plugins_[std::move(key)] = std::move(handler);
}

Result<void, std::string> CommandBridge::receive(const PageRef& page, std::string_view page_url,
                                                 std::string_view text) {
  auto message = parse_command_message(text);
  if (!message) return Err(message.error());

  const json::Value* payload = message->has_payload ? &message->payload : nullptr;
  // A refused message goes on under the name blocked_command, so the page still gets an answer
  // through its own callback ids. get<std::string>() throws when cmd is not text, so ipc_allowed()
  // has to refuse such messages.
  const std::string name = ipc_allowed(message->cmd, payload) ? message->cmd.get<std::string>()
                                                               : std::string(blocked_command);
  // A missing or null payload becomes an empty object, so handlers can look up arguments without a
  // null check.
  Invocation invocation{name, page, std::string(page_url),
                        payload && !payload->is_null() ? *payload : json::Value::object(),
                        std::move(message->options), link_};
  // From here on the page can be answered: every return below either rejects explicitly or hands
  // the responder on. Ok therefore means that the message was dealt with, not that the command
  // succeeded.
  Responder responder(link_, page, name, message->callback, message->error);

  if (name.starts_with("plugin:")) {
    // Permission is checked before the lookup, so a window without it gets the same refusal
    // whether or not the command exists.
    if (!permissions_.allows(name, page.label, page_url)) {
      responder.reject(acl_refusal(name));
      return Ok{};
    }
    const auto plugin = plugins_.find(name);
    if (plugin == plugins_.end()) {
      responder.reject("Command " + name + " is not available in this shell");
      return Ok{};
    }
    run_guarded(plugin->second, invocation, std::move(responder));
    return Ok{};
  }

  // The bridge serves the app's own pages only.
  if (!is_app_url(page_url)) {
    responder.reject(acl_refusal(name));
    return Ok{};
  }
  const auto command = commands_.find(name);
  if (command == commands_.end()) {
    responder.reject("Command " + name + " not found");
    return Ok{};
  }
  if (!command->second.async) {
    run_guarded(command->second.handler, invocation, std::move(responder));
    return Ok{};
  }
  // Responder cannot be copied, so the job holds it through a shared_ptr, which keeps the lambda
  // itself copyable. The handler is copied, and the invocation has its own copy of name, which the
  // error below still uses.
  auto started = workers_.post([handler = command->second.handler, invocation = std::move(invocation),
                                responder = std::make_shared<Responder>(std::move(responder))]() mutable {
    run_guarded(handler, invocation, std::move(*responder));
  });
  // The dropped job's responder has answered the page already.
  if (!started) return Err("cannot start " + name + ": " + started.error());
  return Ok{};
}

void CommandBridge::emit(std::string event, json::Value payload) { deliver(nullptr, std::move(event), std::move(payload)); }

void CommandBridge::emit_to(std::string label, std::string event, json::Value payload) {
  deliver(&label, std::move(event), std::move(payload));
}

void CommandBridge::deliver(const std::string* label, std::string event, json::Value payload) {
  if (!valid_event_name(event)) return;
  // The label pointer is only good during this call, while the work runs later on the main thread,
  // so the text is copied.
  std::optional<std::string> target = label ? std::optional<std::string>(*label) : std::nullopt;
  link_->with_host([target = std::move(target), script = event_script(event, json_text(payload))](PageHost& host) {
    // The pages are listed when the work runs, so the event goes to the documents that are current
    // then, not to those at the time of emit().
    for (const auto& page : host.pages(target ? &*target : nullptr)) host.run_script(page, script);
  });
}

}  // namespace tolvo::shell
