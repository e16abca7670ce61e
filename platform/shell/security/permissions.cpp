/*
 * Builds and answers the table of plugin commands that each window label may call. Building walks
 * two static lists, a common set for every label and a list of extras with flags per label, and
 * files each grant under the full command string. A scoped extra also stores a URL scope under a
 * number that the grant keeps. The queries look up the command first, then the label among its
 * grants; URL checks follow the scope number on to the patterns.
 */
#include "platform/shell/security/permissions.hpp"

#include <algorithm>

#include "platform/shell/security/app_origin.hpp"

namespace tolvo::shell {
namespace {

// The views point at string literals, which live as long as the program, so the static list needs
// no copies.
struct PluginCommands {
  std::string_view plugin;
  std::vector<std::string_view> commands;
};

// The shell's default set, granted to every window.
const std::vector<PluginCommands>& common_commands() {
  static const std::vector<PluginCommands> commands{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "shell_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"log", {"log"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
  return commands;
}

// The URL scope a row asks for. With none, the grant carries no scope number and allows_url admits
// no URL through it.
enum class Scope { none, opener, api };

struct ExtraGrant {
  std::string_view command;
  bool main, overlay, panel;
  Scope scope;
};

// Further commands by window; the order of the scoped rows fixes the scope numbers.
const std::vector<ExtraGrant>& extra_grants() {
  // Numbers are given out per label in row order. Six rows are scoped, so main gets 1 to 6 and
  // overlay 7 to 12; moving a scoped row shifts them.
  static const std::vector<ExtraGrant> grants{
      {"plugin:clipboard-manager|write_text", true, true, false, Scope::none},
      {"plugin:deep-link|get_current", true, false, false, Scope::none},
      {"plugin:opener|open_url", true, true, false, Scope::opener},
      {"plugin:http|fetch", true, true, false, Scope::api},
      {"plugin:http|fetch_cancel", true, true, false, Scope::api},
      {"plugin:http|fetch_send", true, true, false, Scope::api},
      {"plugin:http|fetch_read_body", true, true, false, Scope::api},
      {"plugin:http|fetch_cancel_body", true, true, false, Scope::api},
      {"plugin:window|start_dragging", true, true, false, Scope::none},
      {"plugin:window|close", true, false, false, Scope::none},
      {"plugin:window|minimize", true, false, false, Scope::none},
      {"plugin:window|toggle_maximize", true, false, false, Scope::none},
      {"plugin:window|set_focus", false, true, false, Scope::none},
  };
  return grants;
}

}  // namespace

PermissionTable PermissionTable::build(std::string_view api_origin) {
  PermissionTable table;
  const CommandScope opener{{"https://*"}, {}};
  const CommandScope api{{std::string(api_origin) + "/*"}, {}};
  for (std::string_view label : {"main", "overlay", "panel"}) {
    for (const auto& group : common_commands()) {
      for (auto command : group.commands) {
        // The key has the form callers must pass, for example "plugin:app|version". The empty last
        // argument means no scope.
        table.grant("plugin:" + std::string(group.plugin) + "|" + std::string(command), std::string(label), {});
      }
    }
    for (const auto& extra : extra_grants()) {
      // Every row has its panel flag false, so panel ends up with the common set alone.
      const bool granted = label == "main" ? extra.main : label == "overlay" ? extra.overlay : extra.panel;
      if (!granted) continue;
      std::optional<CommandScope> scope;
      if (extra.scope == Scope::opener) scope = opener;
      if (extra.scope == Scope::api) scope = api;
      table.grant(std::string(extra.command), std::string(label), scope);
    }
  }
  return table;
}

void PermissionTable::grant(const std::string& command, const std::string& label, std::optional<CommandScope> scope) {
  CommandGrant grant{label, std::nullopt};
  if (scope) {
    // Entries are never removed from scopes_, so the size plus one is always an unused number,
    // starting at 1. Each scoped grant stores its own copy of the scope, even when the patterns
    // are the same.
    const int number = static_cast<int>(scopes_.size()) + 1;
    scopes_.emplace(number, std::move(*scope));
    grant.scope = number;
  }
  grants_[command].push_back(std::move(grant));
}

// The page is checked before the table, so a page off the app origin is refused even for a command
// its window holds.
bool PermissionTable::allows(std::string_view command, std::string_view label, std::string_view page_url) const {
  if (!is_app_url(page_url)) return false;
  const auto* list = grants(command);
  return list && std::any_of(list->begin(), list->end(), [&](const CommandGrant& g) { return g.label == label; });
}

// Looks at the target URL only; the origin of the calling page is checked by allows.
bool PermissionTable::allows_url(std::string_view command, std::string_view label, std::string_view url) const {
  const auto* list = grants(command);
  if (!list) return false;
  bool allowed = false;
  for (const auto& grant : *list) {
    if (grant.label != label || !grant.scope) continue;
    // Not null here: grant() stores the scope before it records its number.
    const auto* granted = scope(*grant.scope);
    auto any_match = [&](const std::vector<std::string>& patterns) {
      return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& text) {
        const auto pattern = UrlPattern::parse(text);
        return pattern && pattern->matches(url);
      });
    };
    // A deny match ends the search at once, while an allow match is only remembered, because a
    // later grant of the same label may still deny the URL.
    if (any_match(granted->deny)) return false;
    allowed = allowed || any_match(granted->allow);
  }
  return allowed;
}

// Counts commands, not grants: a command counts once however many of its grants name the label.
std::size_t PermissionTable::commands_of(std::string_view label) const {
  return static_cast<std::size_t>(std::count_if(grants_.begin(), grants_.end(), [&](const auto& entry) {
    return std::any_of(entry.second.begin(), entry.second.end(), [&](const CommandGrant& g) { return g.label == label; });
  }));
}

// The pointer leads into the table and must not outlive it. The map's transparent comparison lets
// a string_view be looked up without making a string.
const std::vector<CommandGrant>* PermissionTable::grants(std::string_view command) const {
  const auto found = grants_.find(command);
  return found == grants_.end() ? nullptr : &found->second;
}

const CommandScope* PermissionTable::scope(int number) const {
  const auto found = scopes_.find(number);
  return found == scopes_.end() ? nullptr : &found->second;
}

std::string acl_refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

}  // namespace tolvo::shell
