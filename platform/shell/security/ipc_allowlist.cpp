/*
 * Decides whether a message from a page may go further, by comparing its command and payload with
 * one fixed table. The same table is also written out as text lines, so the listing and the check
 * cannot drift apart. A new command needs an entry here, or ipc_allowed refuses it, unless its
 * name starts with "plugin:".
 */
#include "platform/shell/security/ipc_allowlist.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvo::shell {
namespace {

enum class Check { string, number, boolean, object, nullable_string };

struct Argument {
  std::string_view name;
  Check check;
};

struct CommandShape {
  std::string_view name;
  std::vector<Argument> arguments;
};

const std::vector<CommandShape>& commands() {
  using enum Check;
  // Built on first use and kept for the life of the program. Names are views of string literals,
  // so they stay valid.
  static const std::vector<CommandShape> table{
      {"snapshot", {}},
      {"update_settings", {{"settings", object}}},
      {"save_capture_keybind", {{"id", nullable_string}, {"combo", string}}},
      {"delete_capture_keybind", {{"id", string}}},
      {"label_capture_keybind", {{"id", string}, {"name", string}, {"platform", string}}},
      {"promote_capture_keybind", {{"id", string}}},
      {"save_global_keybind", {{"action", string}, {"combo", string}}},
      {"run_capture", {}},
      {"resize_overlay", {{"height", number}, {"left", boolean}, {"right", boolean}}},
      {"dismiss_overlay", {}},
      {"hold_overlay", {}},
      {"select_alternate", {{"username", string}}},
      {"show_main", {}},
      {"resize_panel", {{"height", number}}},
      {"hide_panel", {}},
      {"quit_app", {}},
      {"history", {}},
      {"forget_history_entry", {{"id", string}}},
      {"clear_history", {}},
      {"session_token", {}},
      {"overlay_state", {}},
      {"concealed", {}},
      {"set_presence", {{"update", object}}},
      {"clear_presence", {}},
      {"refresh_presence", {}},
      {"store_session_token", {{"token", nullable_string}}},
      {"diagnostic_log", {}},
      {"open_log_folder", {}},
      {"watch_roster", {{"api", string}, {"guildId", nullable_string}}},
      {"notify", {{"title", string}, {"body", nullable_string}, {"source", nullable_string}}},
      {"check_update", {}},
      {"install_update", {{"progress", string}}},
  };
  return table;
}

bool passes(Check check, const json::Value& value) {
  switch (check) {
    case Check::string: return value.is_string();
    case Check::number: return value.is_number();  // JSON numbers are always finite
    case Check::boolean: return value.is_boolean();
    case Check::object: return value.is_object();
    // Null is accepted as a value, but the key must still be present: for save_capture_keybind,
    // {"id": null, "combo": "x"} passes and {"combo": "x"} does not.
    case Check::nullable_string: return value.is_null() || value.is_string();
  }
  return false;
}

std::string_view check_name(Check check) {
  switch (check) {
    case Check::string: return "string";
    case Check::number: return "number";
    case Check::boolean: return "boolean";
    case Check::object: return "object";
    case Check::nullable_string: return "nullable(string)";
  }
  return "";
}

}  // namespace

// Lines follow the table's order, for example "label_capture_keybind id: string name: string
// platform: string"; a command without arguments is just its name.
std::vector<std::string> ipc_command_shapes() {
  std::vector<std::string> shapes;
  for (const auto& command : commands()) {
    std::string line(command.name);
    for (const auto& argument : command.arguments) {
      line += " ";
      line += argument.name;
      line += ": ";
      line += check_name(argument.check);
    }
    shapes.push_back(std::move(line));
  }
  return shapes;
}

bool ipc_allowed(const json::Value& cmd, const json::Value* payload) {
  if (!cmd.is_string()) return false;
  const auto& name = cmd.get_ref<const std::string&>();
  // The payload is not looked at for these names, so a plugin's handler has to check its own
  // arguments.
  if (name.starts_with("plugin:")) return true;
  const auto shape = std::find_if(commands().begin(), commands().end(), [&](const auto& c) { return c.name == name; });
  if (shape == commands().end()) return false;
  static const json::Value empty = json::Value::object();
  // A missing or null payload counts as an empty object, so "snapshot" passes without one while
  // "resize_panel" still fails for lack of "height". The empty object is static because given
  // refers to it.
  const json::Value& given = payload == nullptr || payload->is_null() ? empty : *payload;
  if (!given.is_object()) return false;
  for (const auto& [key, value] : given.items()) {
    (void)value;
    // Unknown keys are refused first: {"height": 10, "extra": 1} fails for resize_panel. Together
    // with the test below, the payload must have exactly the listed keys.
    if (std::none_of(shape->arguments.begin(), shape->arguments.end(), [&](const Argument& a) { return a.name == key; })) {
      return false;
    }
  }
  // With no listed arguments this is true, which is how commands such as "history" pass.
  return std::all_of(shape->arguments.begin(), shape->arguments.end(), [&](const Argument& argument) {
    const auto found = given.find(std::string(argument.name));
    return found != given.end() && passes(argument.check, *found);
  });
}

}  // namespace tolvo::shell
