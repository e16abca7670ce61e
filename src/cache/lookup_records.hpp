// The Roblox API replies as the lookups read them. Keys are matched exactly and unknown keys ignored; a
// repeated key, a missing required key or a value of the wrong type makes the whole reply undecodable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/codec.hpp"

namespace tolvo::cache {

struct UserProfile {
  std::optional<std::string> created;
  bool is_banned = false;

  bool operator==(const UserProfile&) const = default;
};

template <class T>
struct DataEnvelope {
  // Absent gives an empty list; null does not decode.
  std::vector<T> data;
};

// Any text other than the three known ones reads as Other.
enum class ThumbnailState { Completed, Pending, Blocked, Other };

struct Thumbnail {
  std::uint64_t target_id = 0;
  ThumbnailState state = ThumbnailState::Other;
  std::optional<std::string> image_url;
};

struct ResolvedUser {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::string> display_name;
  // The name as it was asked for.
  std::optional<std::string> requested_username;
  bool has_verified_badge = false;

  bool operator==(const ResolvedUser&) const = default;
};

// The body of the username request.
struct UsernamesRequest {
  std::vector<std::string> usernames;
  bool exclude_banned_users = false;
};

}  // namespace tolvo::cache

namespace tolvo::json {

template <>
struct Record<cache::UserProfile> {
  static constexpr std::string_view name = "UserProfile";
  static auto fields() {
    return std::make_tuple(optional("created", &cache::UserProfile::created),
                           with_default("isBanned", &cache::UserProfile::is_banned, false));
  }
};

template <class T>
struct Record<cache::DataEnvelope<T>> {
  static constexpr std::string_view name = "DataEnvelope";
  static auto fields() { return std::make_tuple(optional("data", &cache::DataEnvelope<T>::data)); }
};

template <>
struct Codec<cache::ThumbnailState> {
  static Decoded<cache::ThumbnailState> decode(const Value& v) {
    if (!v.is_string()) return Err{invalid_type(v, "a string")};
    const auto& text = v.get_ref<const std::string&>();
    if (text == "Completed") return cache::ThumbnailState::Completed;
    if (text == "Pending") return cache::ThumbnailState::Pending;
    if (text == "Blocked") return cache::ThumbnailState::Blocked;
    return cache::ThumbnailState::Other;
  }
};

template <>
struct Record<cache::Thumbnail> {
  static constexpr std::string_view name = "Thumbnail";
  static auto fields() {
    return std::make_tuple(required("targetId", &cache::Thumbnail::target_id),
                           required("state", &cache::Thumbnail::state),
                           optional("imageUrl", &cache::Thumbnail::image_url));
  }
};

template <>
struct Record<cache::ResolvedUser> {
  static constexpr std::string_view name = "ResolvedUser";
  static auto fields() {
    using U = cache::ResolvedUser;
    return std::make_tuple(required("id", &U::id), required("name", &U::name),
                           optional("displayName", &U::display_name),
                           optional("requestedUsername", &U::requested_username),
                           with_default("hasVerifiedBadge", &U::has_verified_badge, false));
  }
};

template <>
struct Record<cache::UsernamesRequest> {
  static constexpr std::string_view name = "UsernamesRequest";
  static auto fields() {
    return std::make_tuple(required("usernames", &cache::UsernamesRequest::usernames),
                           required("excludeBannedUsers", &cache::UsernamesRequest::exclude_banned_users));
  }
};

}  // namespace tolvo::json
