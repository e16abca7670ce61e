// The back end's second look at every command message, after the page-side allowlist: the same table of
// the program's own commands and the exact shapes of their arguments. Plugin commands always pass here;
// the permission table decides those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.hpp"

namespace tolvo::shell {

// `payload` is null when the message carried none.
bool ipc_allowed(const json::Value& cmd, const json::Value* payload);

// The table itself, for checks that the page-side hook holds the same one: command name, then each
// argument as "name: check" with the check written as the hook writes it ("nullable(string)").
std::vector<std::string> ipc_command_shapes();

// What a refused command is turned into, so that it ends as an unknown command.
inline constexpr std::string_view blocked_command = "blocked";

}  // namespace tolvo::shell
