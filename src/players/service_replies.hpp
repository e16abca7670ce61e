// The service's replies as the roster client reads them: every success is {"data": ...}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.hpp"
#include "src/players/roster_player.hpp"

namespace tolvo::players {

template <class T>
struct Envelope {
  T data;
};

// The Roblox account linked to the user's service account.
struct LinkedAccount {
  // Decimal digits, sent as a JSON string.
  std::string id;
};

struct Account {
  std::optional<LinkedAccount> roblox;
};

// A linked id text as an unsigned 64-bit number: digits with at most one leading "+"; anything else,
// or a value beyond 64 bits, gives none.
std::optional<std::uint64_t> parse_roblox_id(std::string_view text);

// Drops players whose username is not a valid Roblox username, then keeps the first 200.
std::vector<RosterPlayer> keep_valid_roster_names(std::vector<RosterPlayer> players);

}  // namespace tolvo::players

namespace tolvo::json {

template <class T>
struct Record<players::Envelope<T>> {
  static constexpr std::string_view name = "Envelope";
  static auto fields() { return std::make_tuple(required("data", &players::Envelope<T>::data)); }
};

template <>
struct Record<players::LinkedAccount> {
  static constexpr std::string_view name = "Linked";
  static auto fields() { return std::make_tuple(required("id", &players::LinkedAccount::id)); }
};

template <>
struct Record<players::Account> {
  static constexpr std::string_view name = "Account";
  static auto fields() { return std::make_tuple(optional("roblox", &players::Account::roblox)); }
};

template <>
struct Record<players::RosterPlayer> {
  static constexpr std::string_view name = "RosterPlayer";
  static auto fields() {
    return std::make_tuple(optional("id", &players::RosterPlayer::id),
                           required("username", &players::RosterPlayer::username));
  }
};

}  // namespace tolvo::json
