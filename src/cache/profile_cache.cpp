/*
 * Sets up what the lookups share: the host list, the client's limits, and the cache object that
 * joins them with the three expiring maps. The slot hands out shared pointers to one object, so
 * callers on different threads see the same entries.
 */
#include "src/cache/profile_cache.hpp"

#include "build_config.hpp"

namespace tolvo::cache {

std::vector<LookupHostBases> default_host_order() {
  // The order matters for failures too: ask_hosts keeps the last one, so when both hosts fail the
  // caller sees Roblox's status, not the mirror's.
  return {
      {LookupHost::Mirror, std::string(build::roblox_mirror_users_origin),
       std::string(build::roblox_mirror_thumbnails_origin)},
      {LookupHost::Roblox, std::string(build::roblox_users_origin), std::string(build::roblox_thumbnails_origin)},
  };
}

http::ClientOptions lookup_client_options() {
  http::ClientOptions options;
  options.user_agent = "TolvoOndel/1.0.3";
  options.connect_timeout = std::chrono::seconds(3);
  options.response_timeout = std::chrono::seconds(6);
  options.body_timeout = std::chrono::seconds(6);
  options.https_only = true;
  return options;
}

// The host list is not changed after construction, so it is read without a lock, while each map
// guards itself.
ProfileCache::ProfileCache(http::Client client, std::vector<LookupHostBases> host_order, SteadyNow now)
    : usernames(username_cache_capacity, now),
      avatars(avatar_cache_capacity, now),
      profiles(profile_cache_capacity, now),
      client_(std::move(client)),
      host_order_(std::move(host_order)) {}

std::shared_ptr<ProfileCache> ProfileCacheSlot::get_or_build() {
  std::lock_guard lock(mutex_);
  if (cache_) return cache_;
  auto client = http::Client::build(lookup_client_options());
  // The error is dropped unlogged: lookups never report failures.
  if (!client) return nullptr;
  cache_ = std::make_shared<ProfileCache>(std::move(*client), default_host_order());
  return cache_;
}

std::shared_ptr<ProfileCache> profile_cache(ProfileCacheSlot& slot) { return slot.get_or_build(); }

}  // namespace tolvo::cache
