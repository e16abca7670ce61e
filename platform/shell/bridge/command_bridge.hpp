// The native end of the command bridge. A page's message is checked again against the allowlist, plugin
// commands against the permission table of the calling window, and then handed to the registered handler,
// on the main thread or on a thread of its own. Replies, channel messages and events go back as small
// scripts.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/blocking_pool.hpp"
#include "platform/base/result.hpp"
#include "platform/json/value.hpp"
#include "platform/shell/bridge/channel.hpp"
#include "platform/shell/bridge/page_host.hpp"
#include "platform/shell/bridge/page_link.hpp"
#include "platform/shell/bridge/responder.hpp"
#include "platform/shell/security/permissions.hpp"

namespace tolvo::shell {

struct Invocation {
  std::string command;
  PageRef page;           // page.label is the calling window's label
  std::string page_url;
  json::Value payload;    // always an object for the program's own commands
  json::Value options;
  std::shared_ptr<PageLink> link;

  // The channel the page passed as the argument `name`.
  Result<Channel, std::string> channel(std::string_view name) const;
};

using CommandHandler = std::function<void(const Invocation&, Responder)>;

class CommandBridge {
 public:
  CommandBridge(PageHost& host, PermissionTable permissions);
  ~CommandBridge();  // waits for running handlers; later answers are dropped
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // Registration happens on the main thread, before the pages call.
  void add_command(std::string name, CommandHandler handler);        // runs on the main thread
  // Runs at once on a thread of a growing pool, not queued behind another call: a handler may wait on the
  // network for as long as a transfer takes (an update check or download) without holding back the others.
  // Only with `max_command_threads` handlers running does a call wait for one of them to end.
  void add_async_command(std::string name, CommandHandler handler);
  void add_plugin_command(std::string key, CommandHandler handler);  // "plugin:<plugin>|<command>", main thread

  // Main thread: one message as the page's script world posted it. An error means nothing could answer it.
  Result<void, std::string> receive(const PageRef& page, std::string_view page_url, std::string_view message);

  // Any thread.
  void emit(std::string event, json::Value payload);
  void emit_to(std::string label, std::string event, json::Value payload);

  const PermissionTable& permissions() const { return permissions_; }

 private:
  struct Entry {
    CommandHandler handler;
    bool async = false;
  };
  void deliver(const std::string* label, std::string event, json::Value payload);

  std::shared_ptr<PageLink> link_;
  PermissionTable permissions_;
  std::map<std::string, Entry, std::less<>> commands_;
  std::map<std::string, CommandHandler, std::less<>> plugins_;
  // A page calling in a loop against a stalled server would otherwise start a thread per call, without end.
  static constexpr std::size_t max_command_threads = 32;
  BlockingPool workers_{"tolvo-command", std::chrono::seconds(10), max_command_threads};
};

// Event names: letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

}  // namespace tolvo::shell
