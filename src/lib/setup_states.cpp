/*
 * Builds the managed states one after another and hands each to the registry. The loaded settings
 * feed the diagnostic log before they are registered, and the wake channel is split: the sender
 * stays with the players state, the receiver goes back to the caller.
 */
#include "src/lib/setup_states.hpp"

#include "src/config/keybinds.hpp"
#include "src/history/history_store.hpp"
#include "src/lib/panic.hpp"
#include "src/lib/startup.hpp"
#include "src/presence/presence.hpp"
#include "src/state/managed_names.hpp"

namespace tolvo {

StatesStarted setup_states(state::StateRegistry& states, const paths::AppPaths& paths, StateSources sources) {
  log_starting();
  // Two statements: settings.json is read before keybinds.json.
  auto settings = load_settings(paths);
  auto keybinds = config::load_keybinds(paths);
  auto app = std::make_shared<state::AppState>(std::move(settings), std::move(keybinds));
  // Read through the state because the local settings were moved into it. It must come before
  // manage, which takes the pointer away.
  prepare_diagnostic_log(paths, app->settings.read().behaviour.debug_log);
  states.manage(std::move(app));

  states.manage(std::make_shared<system::Probe>(std::move(sources.system)));

  auto presence = presence::start_presence(std::move(sources.presence));
  // The result is dereferenced just below, which is sound because fatal never returns.
  if (!presence) fatal(presence.error().text());
  states.manage(std::make_shared<presence::Presence>(std::move(*presence)));

  states.manage(std::make_shared<history::History>(history::load_history(paths)));

  auto [wake_sender, wake_receiver] = channel::make_channel<players::Wake>();
  states.manage(std::make_shared<players::Players>(std::move(wake_sender), std::move(sources.session_token)));
  return StatesStarted{std::move(wake_receiver)};
}

}  // namespace tolvo
