// The runtime commands that are built: the status snapshot and the session token.
#include <cstdio>

#include "platform/keychain/secret_string.hpp"
#include "src/commands/command_handlers.hpp"
#include "src/commands/session_token.hpp"
#include "src/commands/snapshot.hpp"
#include "src/state/managed_names.hpp"

namespace tolvo::commands::handlers {
namespace {

// The token as a JSON string, written straight into the reply so no other copy of it is made.
std::string json_string_of_secret(std::string_view secret) {
  std::string out;
  out.reserve(secret.size() + 2);
  out += '"';
  for (char c : secret) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

void snapshot(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  const auto report = system::gather_probe(context.states.get<state::AppState>(),
                                           context.states.get<system::Probe>(),
                                           context.states.get<presence::Presence>());
  reply.resolve_json(write_status_snapshot(report));
}

void session_token(CommandContext& context, const CommandCall&, const CommandReply& reply) {
  auto token = commands::session_token(context.secrets);
  if (!token) return answer_error(reply, token.error());
  if (!*token) return answer_null(reply);
  reply.resolve_json(json_string_of_secret((*token)->view()));
}

void store_session_token(CommandContext& context, const CommandCall& call, const CommandReply& reply) {
  const Args args(call.command, call.payload);
  auto decoded = args.optional<std::string>("token");
  if (!decoded) return reply.reject(decoded.error());
  std::optional<keychain::SecretString> token;
  if (*decoded) {
    keychain::zero_string(**decoded);
    // The call's JSON holds the other copy; take it out so it is zeroed too.
    token = keychain::SecretString::take((*call.payload)["token"].get_ref<std::string&>());
  }
  auto stored = commands::store_session_token(context.secrets, std::move(token));
  if (!stored) return answer_error(reply, stored.error());
  answer_null(reply);
}

}  // namespace tolvo::commands::handlers
