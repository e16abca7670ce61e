// LAST_CONCEAL_STATE: whether the focus watcher last concealed the overlay. 0 shown, 1 concealed,
// 2 undecided (forces the next report); a capture start sets it back to 2.
#pragma once

#include <atomic>
#include <cstdint>

namespace tolvo::commands {

inline constexpr std::uint8_t conceal_shown = 0;
inline constexpr std::uint8_t conceal_concealed = 1;
inline constexpr std::uint8_t conceal_undecided = 2;

inline std::atomic<std::uint8_t> LAST_CONCEAL_STATE{conceal_undecided};

}  // namespace tolvo::commands
