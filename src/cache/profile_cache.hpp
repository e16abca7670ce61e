// The shared state of the Roblox lookups: three expiring caches, the HTTP client, and the hosts asked in
// order (the public mirror of the Roblox web API first, then Roblox itself). Built on first use, kept for
// the life of the process, never written to disk.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/client.hpp"
#include "src/cache/lookup_records.hpp"
#include "src/cache/ttl_map.hpp"

namespace tolvo::cache {

enum class LookupHost { Mirror, Roblox };

// One host's base URLs: https origins without a trailing slash.
struct LookupHostBases {
  LookupHost host;
  std::string users;
  std::string thumbnails;
};

// [Mirror, Roblox] with the build's origins.
std::vector<LookupHostBases> default_host_order();

// User agent "TolvoOndel/1.0.3"; 3 s to connect, 6 s for the response, 6 s for its body; https only.
http::ClientOptions lookup_client_options();

inline constexpr std::size_t username_cache_capacity = 512;
inline constexpr std::size_t avatar_cache_capacity = 256;
inline constexpr std::size_t profile_cache_capacity = 256;

class ProfileCache {
 public:
  ProfileCache(http::Client client, std::vector<LookupHostBases> host_order, SteadyNow now = steady_now());

  // Keyed by the username in ASCII lower case; none: Roblox knows no such user.
  TtlMap<std::string, std::optional<ResolvedUser>> usernames;
  // None: no usable image.
  TtlMap<std::uint64_t, std::optional<std::string>> avatars;
  // None: no such user.
  TtlMap<std::uint64_t, std::optional<UserProfile>> profiles;

  const http::Client& client() const { return client_; }
  const std::vector<LookupHostBases>& host_order() const { return host_order_; }

 private:
  http::Client client_;
  std::vector<LookupHostBases> host_order_;
};

// Where the process keeps its cache once built; the mutex is held while the slot is read and while a
// first cache is built, so a second caller waits for the first.
class ProfileCacheSlot {
 public:
  std::shared_ptr<ProfileCache> get_or_build();

 private:
  std::mutex mutex_;
  std::shared_ptr<ProfileCache> cache_;
};

// The process's cache, built on the first call; none while the HTTP client cannot be built (the next
// call tries again).
std::shared_ptr<ProfileCache> profile_cache(ProfileCacheSlot& slot);

}  // namespace tolvo::cache
