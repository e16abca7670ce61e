// Puts the user's keybinds into force as system-wide shortcuts and carries out a pressed shortcut. The
// closeOverlay key is held only while the overlay shows, so at other times it reaches the application in
// front.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hotkeys/accelerator.hpp"
#include "src/config/keybind_commands.hpp"
#include "src/overlay/overlay_panel.hpp"
#include "src/shortcuts/hotkey_service.hpp"
#include "src/shortcuts/shortcut_targets.hpp"

namespace tolvo::state {
struct AppState;
}

namespace tolvo::shortcuts {

inline constexpr std::string_view log_target = "tolvo_ondel_lib::shortcuts";
// The action value of capture keybinds; global keybinds carry their GlobalAction value.
inline constexpr std::uint8_t capture_action = 255;

enum class CandidateText { username, raw };

class Shortcuts final : public config::ShortcutRegistrar, public overlay::CloseKeyControl {
 public:
  Shortcuts(HotkeyService& service, state::AppState& app, ShortcutTargets& targets)
      : service_(service), app_(app), targets_(targets) {}
  Shortcuts(const Shortcuts&) = delete;
  Shortcuts& operator=(const Shortcuts&) = delete;

  // Drops every registration and registers the keybinds in memory (none while capture is off). Gives the
  // combinations that could not be put into force, in the order met. Main thread.
  std::vector<std::string> apply_keybinds() override;

  // The handler of every registered shortcut.
  void dispatch_shortcut_action(std::uint8_t action);

  // Puts the chosen candidate's text on the clipboard; nothing when no candidate is chosen.
  void copy_last_candidate_text(CandidateText which);

  // Holds the close key while the overlay shows and releases it otherwise. Callers run it in order after
  // every show and hide, so a late sync never undoes a newer one.
  void sync_close_key(bool overlay_visible) override;

  // The closeOverlay hot key as last put into force.
  std::optional<hotkeys::Accelerator> close_key() const;

 private:
  Result<void, std::string> register_action(const hotkeys::Accelerator& key, std::uint8_t action);
  void set_close_key(std::optional<hotkeys::Accelerator> key);

  HotkeyService& service_;
  state::AppState& app_;
  ShortcutTargets& targets_;
  mutable std::mutex close_key_mutex_;
  std::optional<hotkeys::Accelerator> close_key_;
};

}  // namespace tolvo::shortcuts
