// The activity a page asks Discord to show: the argument of set_presence and the payload of a Set message.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "platform/json/codec.hpp"

namespace tolvo::presence {

struct PresenceUpdate {
  std::optional<std::string> name;
  std::string details;
  std::optional<std::string> small_image;
  std::optional<std::string> join_code;

  bool operator==(const PresenceUpdate&) const = default;
};

namespace detail {
// The record form; PresenceUpdate's own codec adds that an array must hold all four values.
struct PresenceUpdateRecord : PresenceUpdate {};
}  // namespace detail

}  // namespace tolvo::presence

template <>
struct tolvo::json::Record<tolvo::presence::detail::PresenceUpdateRecord> {
  static constexpr std::string_view name = "PresenceUpdate";
  static constexpr bool deny_unknown_fields = true;
  static auto fields() {
    using tolvo::presence::PresenceUpdate;
    return std::make_tuple(optional("name", &PresenceUpdate::name), required("details", &PresenceUpdate::details),
                           optional("smallImage", &PresenceUpdate::small_image),
                           optional("joinCode", &PresenceUpdate::join_code));
  }
};

// An object may leave out the three optional keys; an array must give exactly four values.
template <>
struct tolvo::json::Codec<tolvo::presence::PresenceUpdate> {
  static Decoded<tolvo::presence::PresenceUpdate> decode(const Value& value);
  static void encode(Writer& writer, const tolvo::presence::PresenceUpdate& update);
};
