// The thread "tolvo-focus": every 300 ms it looks at the front-most application and, while the overlay
// should only show over the game, conceals the card when the user turns elsewhere after a capture over it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/focus/frontmost.hpp"

namespace tolvo::focus {

inline constexpr std::chrono::milliseconds focus_tick{300};
// The state goes out again at least this often, in ticks, so a page that missed it catches up.
inline constexpr std::uint32_t resend_every = 10;
inline constexpr std::string_view conceal_event = "tolvo://conceal";

// Window "overlay" as the watcher reaches it. Failures of the last two are of no consequence.
class ConcealTarget {
 public:
  virtual ~ConcealTarget() = default;
  virtual bool overlay_exists() = 0;
  virtual void set_ignore_input(bool ignore) = 0;
  virtual void emit_conceal(bool conceal) = 0;
};

struct FocusInputs {
  std::function<bool()> only_over_roblox;        // the setting, read at each tick
  std::function<bool()> last_capture_in_roblox;  // whether the latest press was over the game
};

// Conceal or not; none when the front-most application shows no window and the tick decides nothing.
std::optional<bool> decide_conceal(bool only_over_roblox, const std::function<FrontmostKind()>& probe,
                                   bool last_capture_in_roblox);

class FocusWatcher {
 public:
  FocusWatcher(FrontmostQueries& queries, ConcealTarget& target, FocusInputs inputs)
      : queries_(queries), target_(target), inputs_(std::move(inputs)) {}

  // One tick without the sleep.
  void tick();

 private:
  FrontmostQueries& queries_;
  ConcealTarget& target_;
  FocusInputs inputs_;
  std::uint32_t ticks_ = 0;
};

// Starts the thread, which runs for the life of the process.
Result<void, AppError> start_focus_watcher(FrontmostQueries& queries, ConcealTarget& target, FocusInputs inputs);

}  // namespace tolvo::focus
