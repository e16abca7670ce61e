// Reading a command's named arguments from the page's JSON object. A value is never converted from one
// JSON type to another; the first argument that does not decode decides the rejection text, which the
// page receives as it stands:
//   invalid args `combo` for command `save_capture_keybind`: command save_capture_keybind missing required key combo
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/json/codec.hpp"

namespace tolvo::commands {

class Args {
 public:
  // `payload` is none when the call carried raw bytes instead of a JSON object.
  Args(std::string_view command, const json::Value* payload) : command_(command), payload_(payload) {}

  // The key must be present; its value decodes as T (a record, an enumeration, a text, a number, ...).
  template <class T>
  Result<T, std::string> required(std::string_view key) const {
    const json::Value* value = find(key);
    if (value == nullptr) {
      if (auto refused = refuse_bytes(key)) return Err{*refused};
      return Err{reject(key, "command " + std::string(command_) + " missing required key " + std::string(key))};
    }
    auto decoded = json::decode<T>(*value);
    if (!decoded) return Err{reject(key, decoded.error())};
    return std::move(*decoded);
  }

  // A missing key and null both give none.
  template <class T>
  Result<std::optional<T>, std::string> optional(std::string_view key) const {
    if (auto refused = refuse_bytes(key)) return Err{*refused};
    const json::Value* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<T>{};
    auto decoded = json::decode<T>(*value);
    if (!decoded) return Err{reject(key, decoded.error())};
    return std::optional<T>(std::move(*decoded));
  }

 private:
  const json::Value* find(std::string_view key) const;
  std::optional<std::string> refuse_bytes(std::string_view key) const;
  std::string reject(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const json::Value* payload_;
};

}  // namespace tolvo::commands
