// The verified player the overlay shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/codec.hpp"

namespace tolvo::cache {

// resolve_username fills the id, both names and the badge, and leaves avatar_url and created empty
// and is_banned false.
struct RobloxUser {
  std::uint64_t id = 0;
  std::string name;
  // When the username reply has no display name, this holds a copy of name.
  std::string display_name;
  bool has_verified_badge = false;
  std::optional<std::string> avatar_url;
  // As the profile API writes it.
  std::optional<std::string> created;
  bool is_banned = false;

  bool operator==(const RobloxUser&) const = default;
};

}  // namespace tolvo::cache

namespace tolvo::json {

// Stricter than the ResolvedUser record: the display name, the badge and the ban flag must be
// present here, and only avatarUrl and created may be missing.
template <>
struct Record<cache::RobloxUser> {
  static constexpr std::string_view name = "RobloxUser";
  static auto fields() {
    using U = cache::RobloxUser;
    return std::make_tuple(required("id", &U::id), required("name", &U::name),
                           required("displayName", &U::display_name),
                           required("hasVerifiedBadge", &U::has_verified_badge), optional("avatarUrl", &U::avatar_url),
                           optional("created", &U::created), required("isBanned", &U::is_banned));
  }
};

}  // namespace tolvo::json
