// The capture and configuration state. Settings and keybinds are copied out whole under their read locks;
// nobody keeps a reference into a locked value.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/rw_cell.hpp"
#include "src/cache/profile_cache.hpp"
#include "src/config/keybinds.hpp"
#include "src/config/settings.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/username.hpp"
#include "src/state/registry.hpp"

namespace tolvo::state {

struct AppState {
  AppState(config::Settings loaded_settings, config::Keybinds loaded_keybinds)
      : settings(std::move(loaded_settings)), keybinds(std::move(loaded_keybinds)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The chosen candidate of the last successful capture followed by its alternates.
  RwCell<std::vector<ocr::Candidate>> alternates;
  // Held while the engine is built, so the models are loaded at most once.
  ocr::paddle::OcrEngineSlot recognizer;
  cache::ProfileCacheSlot lookup_cache;
  RwCell<config::Settings> settings;
  RwCell<config::Keybinds> keybinds;
  // The candidate the overlay shows as chosen.
  RwCell<std::optional<ocr::Candidate>> chosen;
};

template <>
struct ManagedName<AppState> {
  static constexpr std::string_view value = "tolvo_ondel_lib::state::AppState";
};

}  // namespace tolvo::state
