// Looking players up on Roblox for a capture. Every lookup blocks, answers from its cache while the entry
// lives, and never fails: a lookup that cannot be answered gives none, and nothing is logged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/cache/lookup_records.hpp"
#include "src/cache/profile_cache.hpp"
#include "src/cache/roblox_user.hpp"

namespace tolvo::cache {

// The user of a username (any letter case). With no cache it gives none at once.
std::optional<RobloxUser> resolve_username(const std::shared_ptr<ProfileCache>& cache, std::string_view name);

std::optional<UserProfile> lookup_user_profile(ProfileCache& cache, std::uint64_t user_id);

// The https address of the user's 150×150 head-shot, once the image is ready.
std::optional<std::string> lookup_avatar_headshot(ProfileCache& cache, std::uint64_t user_id);

// How long each outcome stays cached.
inline constexpr std::chrono::seconds resolved_user_ttl{900};
inline constexpr std::chrono::seconds unknown_user_ttl{300};
inline constexpr std::chrono::seconds avatar_url_ttl{1800};
inline constexpr std::chrono::seconds no_avatar_ttl{300};
inline constexpr std::chrono::seconds profile_ttl{21600};
inline constexpr std::chrono::seconds missing_profile_ttl{300};

}  // namespace tolvo::cache
