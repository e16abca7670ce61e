/*
 * Answers the three lookups along one path: the cache first, then the hosts, then a store of the
 * outcome with a lifetime that depends on it. The caches hold optionals, so a remembered none is a
 * hit and sends no request. A failed request is not stored, except a 404 on a profile, so the next
 * call asks again. No map is locked during the request, so two callers that miss together may both
 * ask, and the later insert stays.
 */
#include "src/cache/roblox_lookups.hpp"

#include <algorithm>
#include <vector>

#include "platform/base/ascii.hpp"
#include "src/cache/host_fallback.hpp"

namespace tolvo::cache {
namespace {

// Image addresses go to the pages as they are, so only https ones are kept.
bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  // The strict comparison also turns away the bare scheme: it has 8 characters, so a kept address
  // has at least 9.
  return url.size() > scheme.size() && ascii::starts_with_ignoring_case(url, scheme);
}

// ResolvedUser carries no avatar, creation date or ban flag, so is_banned false here means not
// known, not checked and clear.
RobloxUser user_from_resolved(const ResolvedUser& resolved) {
  return RobloxUser{.id = resolved.id,
                    .name = resolved.name,
                    .display_name = resolved.display_name.value_or(resolved.name),
                    .has_verified_badge = resolved.has_verified_badge,
                    .avatar_url = std::nullopt,
                    .created = std::nullopt,
                    .is_banned = false};
}

// The reply's element for `key`; of several, the last one.
std::optional<ResolvedUser> element_for(const std::vector<ResolvedUser>& users, const std::string& key) {
  std::optional<ResolvedUser> found;
  for (const auto& user : users) {
    // The key is made from the name that was asked for, so the echoed request is compared when
    // present and the account's own name only otherwise.
    if (ascii::to_lower(user.requested_username.value_or(user.name)) == key) found = user;
  }
  return found;
}

std::optional<std::string> headshot_from(const std::vector<Thumbnail>& thumbnails, std::uint64_t user_id) {
  auto first = std::find_if(thumbnails.begin(), thumbnails.end(),
                            [&](const Thumbnail& thumbnail) { return thumbnail.target_id == user_id; });
  // Only the user's first thumbnail counts: if it is Pending, a later Completed one is not
  // considered.
  if (first == thumbnails.end() || first->state != ThumbnailState::Completed || !first->image_url) return std::nullopt;
  if (!is_https_url(*first->image_url)) return std::nullopt;
  return first->image_url;
}

}  // namespace

std::optional<RobloxUser> resolve_username(const std::shared_ptr<ProfileCache>& cache, std::string_view name) {
  if (!cache) return std::nullopt;
  const std::string key = ascii::to_lower(name);
  if (auto cached = cache->usernames.get(key)) {
    if (!*cached) return std::nullopt;
    return user_from_resolved(**cached);
  }
  LookupRequest request;
  request.method = http::Method::Post;
  request.api = LookupApi::Users;
  request.path = "/v1/usernames/users";
  // The name is sent in the letter case it came in; only the cache key is lowered. The false keeps
  // banned users in the reply.
  request.json_body = json::write(UsernamesRequest{{std::string(name)}, false});
  auto reply = ask_hosts<DataEnvelope<ResolvedUser>>(*cache, request);
  if (!reply) return std::nullopt;
  auto resolved = element_for(reply->data, key);
  // A reply that decodes but lacks the name marks it unknown for 300 seconds, while a found user
  // is kept for 900.
  if (!resolved) {
    cache->usernames.insert(key, std::nullopt, unknown_user_ttl);
    return std::nullopt;
  }
  cache->usernames.insert(key, resolved, resolved_user_ttl);
  return user_from_resolved(*resolved);
}

std::optional<UserProfile> lookup_user_profile(ProfileCache& cache, std::uint64_t user_id) {
  if (auto cached = cache.profiles.get(user_id)) return *cached;
  LookupRequest request;
  request.api = LookupApi::Users;
  request.path = "/v1/users/" + std::to_string(user_id);
  auto reply = ask_hosts<UserProfile>(cache, request);
  if (!reply) {
    // This is the last host's status: a 404 from the first followed by a transport error from the
    // second stores nothing.
    if (reply.error().is_status(404)) cache.profiles.insert(user_id, std::nullopt, missing_profile_ttl);
    return std::nullopt;
  }
  cache.profiles.insert(user_id, *reply, profile_ttl);
  return *reply;
}

std::optional<std::string> lookup_avatar_headshot(ProfileCache& cache, std::uint64_t user_id) {
  if (auto cached = cache.avatars.get(user_id)) return *cached;
  LookupRequest request;
  request.api = LookupApi::Thumbnails;
  request.path = "/v1/users/avatar-headshot";
  request.query = {{"userIds", std::to_string(user_id)}, {"size", "150x150"}, {"format", "Png"}, {"isCircular", "false"}};
  auto reply = ask_hosts<DataEnvelope<Thumbnail>>(cache, request);
  if (!reply) return std::nullopt;
  auto url = headshot_from(reply->data, user_id);
  // An image that is still pending is stored as none too, but for 300 seconds instead of 1800, so
  // it is asked for again sooner.
  cache.avatars.insert(user_id, url, url ? avatar_url_ttl : no_avatar_ttl);
  return url;
}

}  // namespace tolvo::cache
