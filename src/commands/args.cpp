/*
 * Looks up argument keys and builds the rejection texts for the templates in Args.
 */
#include "src/commands/args.hpp"

namespace tolvo::commands {

const json::Value* Args::find(std::string_view key) const {
  // A payload that isn't an object reads as having no keys.
  if (payload_ == nullptr || !payload_->is_object()) return nullptr;
  auto it = payload_->find(std::string(key));
  return it == payload_->end() ? nullptr : &*it;
}

// Only a null payload is refused; required relies on that to tell raw bytes from a missing key.
std::optional<std::string> Args::refuse_bytes(std::string_view key) const {
  if (payload_ != nullptr) return std::nullopt;
  return reject(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                         " but the IPC call used a bytes payload");
}

std::string Args::reject(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " +
         std::string(reason);
}

}  // namespace tolvo::commands
