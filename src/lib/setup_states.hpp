// The start-up steps that need no display: read the user's files, prepare the diagnostic log and register
// the five managed states in their order (AppState, Probe, Presence, History, Players).
#pragma once

#include <memory>

#include "platform/base/channel.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/players/players.hpp"
#include "src/presence/presence_loop.hpp"
#include "src/state/registry.hpp"
#include "src/system/probe.hpp"

namespace tolvo {

// What these steps hand to the later ones.
struct StatesStarted {
  // The receiving end of the roster watcher's wake channel; the watcher starts after the windows.
  channel::Receiver<players::Wake> player_wake;
};

struct StateSources {
  std::unique_ptr<system::SystemQueries> system;
  players::SessionTokenSource session_token;
  presence::PresenceConfig presence;
};

// Logs "Tolvo Dunmo starting", loads settings and keybinds (nothing is written), switches the debug log to
// the loaded setting before the first state exists, then registers the states. A presence thread that
// cannot start is fatal.
StatesStarted setup_states(state::StateRegistry& states, const paths::AppPaths& paths, StateSources sources);

}  // namespace tolvo
