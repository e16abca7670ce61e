// The native re-check of the allowlist runs the same table of cases as the page-side hook's node test.
#include "platform/shell/security/ipc_allowlist.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tolvo::shell {
namespace {

// What JSON.stringify makes of a case's value: NaN and infinities become null, undefined keys go.
std::optional<json::Value> as_sent(const json::Value& value) {
  if (value.is_object() && value.contains("$special")) {
    if (value["$special"] == "undefined") return std::nullopt;
    return json::Value(nullptr);
  }
  if (value.is_object()) {
    json::Value out = json::Value::object();
    for (const auto& [key, item] : value.items()) {
      if (auto sent = as_sent(item)) out[key] = *sent;
    }
    return out;
  }
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : value) out.push_back(as_sent(item).value_or(json::Value(nullptr)));
    return out;
  }
  return value;
}

json::Value load_cases() {
  std::ifstream in(TOLVO_ALLOWLIST_CASES);
  std::stringstream text;
  text << in.rdbuf();
  return json::Value::parse(text.str());
}

TEST(IpcAllowlist, NativeRecheckAgreesWithTheSharedCases) {
  const json::Value cases = load_cases()["cases"];
  ASSERT_GT(cases.size(), 20u);
  for (const auto& c : cases) {
    const json::Value cmd = c.contains("cmd") ? c["cmd"] : json::Value(nullptr);
    std::optional<json::Value> payload;
    if (c.contains("payload")) payload = as_sent(c["payload"]);
    EXPECT_EQ(ipc_allowed(cmd, payload ? &*payload : nullptr), c["allowed"].get<bool>()) << c["name"];
  }
}

// The hook's table, read from its source: one line "name: { arg: check, ... }," per command.
std::vector<std::string> hook_shapes() {
  std::ifstream in(TOLVO_ALLOWLIST_HOOK);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("const COMMANDS = Object.freeze({");
  const auto end = source.find("});", start);
  std::vector<std::string> shapes;
  std::istringstream lines(source.substr(start, end - start));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const auto colon = line.find(": {");
    if (colon == std::string::npos) continue;
    std::string shape = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
    std::string body = line.substr(colon + 3, line.rfind('}') - colon - 3);
    std::istringstream arguments(body);
    std::string argument;
    while (std::getline(arguments, argument, ',')) {
      const auto first = argument.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      shape += " " + argument.substr(first, argument.find_last_not_of(' ') - first + 1);
    }
    shapes.push_back(shape);
  }
  return shapes;
}

TEST(IpcAllowlist, NativeTableIsTheHooksTable) {
  const auto hook = hook_shapes();
  EXPECT_EQ(hook.size(), 32u);
  EXPECT_EQ(ipc_command_shapes(), hook);
}

}  // namespace
}  // namespace tolvo::shell
