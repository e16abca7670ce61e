// One player in the capture history, and the record of history.json.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.hpp"

namespace tolvo::history {

inline constexpr std::string_view history_file = "history.json";

// The score of the reading a history entry keeps. Always finite: a non-finite score is kept as 0, so
// history.json always reads back; a null found in the file reads as 0 for the same reason.
class HistoryScore {
 public:
  HistoryScore(float value = 0.0f) : value_(std::isfinite(value) ? value : 0.0f) {}
  operator float() const { return value_; }
  bool operator==(const HistoryScore&) const = default;

 private:
  float value_;
};

struct HistoryEntry {
  std::string id;  // the username in ASCII lower case; entries are merged and forgotten by it
  std::string username;
  std::optional<std::string> display_name;
  std::optional<std::uint64_t> user_id;
  std::optional<std::string> avatar_url;
  bool has_verified_badge = false;
  bool is_banned = false;
  std::optional<std::string> created;
  bool verified = false;  // the capture had a matched Roblox user
  HistoryScore score;
  std::uint32_t captures = 1;
  std::uint64_t first_seen = 0;  // whole seconds since the Unix epoch
  std::uint64_t last_seen = 0;

  bool operator==(const HistoryEntry&) const = default;
};

// history.json
struct Archive {
  std::vector<HistoryEntry> entries;
};

// The id of a username: A-Z turned to a-z, every other byte kept.
std::string history_id(std::string_view username);

// Whole seconds since the Unix epoch; 0 for a clock set before 1970.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point at);

// A compact JSON array of entries, as command replies and the history event carry it.
std::string serialize_history(const std::vector<HistoryEntry>& entries);

}  // namespace tolvo::history

namespace tolvo::json {

template <>
struct Codec<history::HistoryScore> {
  static Decoded<history::HistoryScore> decode(const Value& v) {
    if (v.is_null()) return history::HistoryScore{};
    if (!v.is_number()) return Err{invalid_type(v, "f32")};
    // Out of the 32-bit range counts as not finite (and converting it would be undefined).
    double number = v.get<double>();
    if (!(std::fabs(number) <= std::numeric_limits<float>::max())) return history::HistoryScore{};
    return history::HistoryScore{static_cast<float>(number)};
  }
  static void encode(Writer& w, history::HistoryScore v) { w.number_f32(v); }
};

template <>
struct Record<history::HistoryEntry> {
  using R = history::HistoryEntry;
  static constexpr std::string_view name = "HistoryEntry";
  static auto fields() {
    return std::make_tuple(required("id", &R::id), required("username", &R::username),
                           optional("displayName", &R::display_name), optional("userId", &R::user_id),
                           optional("avatarUrl", &R::avatar_url),
                           required("hasVerifiedBadge", &R::has_verified_badge),
                           required("isBanned", &R::is_banned), optional("created", &R::created),
                           required("verified", &R::verified), required("score", &R::score),
                           required("captures", &R::captures), required("firstSeen", &R::first_seen),
                           required("lastSeen", &R::last_seen));
  }
};

template <>
struct Record<history::Archive> {
  using R = history::Archive;
  static constexpr std::string_view name = "Archive";
  static auto fields() { return std::make_tuple(optional("entries", &R::entries)); }
};

}  // namespace tolvo::json
