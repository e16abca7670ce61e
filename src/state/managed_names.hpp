// The full type names of the managed states that live outside src/state, for the fatal lookup text.
#pragma once

#include <string_view>

#include "src/history/history.hpp"
#include "src/players/players.hpp"
#include "src/presence/presence.hpp"
#include "src/state/app_state.hpp"
#include "src/state/registry.hpp"
#include "src/system/probe.hpp"

namespace tolvo::state {

template <>
struct ManagedName<system::Probe> {
  static constexpr std::string_view value = "tolvo_ondel_lib::system::Probe";
};
template <>
struct ManagedName<presence::Presence> {
  static constexpr std::string_view value = "tolvo_ondel_lib::presence::Presence";
};
template <>
struct ManagedName<history::History> {
  static constexpr std::string_view value = "tolvo_ondel_lib::history::History";
};
template <>
struct ManagedName<players::Players> {
  static constexpr std::string_view value = "tolvo_ondel_lib::players::Players";
};

}  // namespace tolvo::state
