#include "src/presence/presence_status.hpp"

#include "src/diagnostics/log.hpp"

namespace tolvo::presence {

void set_status(PresenceStatusCell& cell, PresenceStatusKind kind, std::optional<std::string> detail) {
  PresenceStatus next{kind, std::move(detail)};
  // Only this thread writes the cell, so nothing can change it between the read and the replace.
  if (cell.read() == next) return;
  if (kind == PresenceStatusKind::showing) {
    diagnostics::info(presence_log_target, "rich presence showing");
  } else if (kind == PresenceStatusKind::unavailable && next.detail) {
    diagnostics::warn(presence_log_target, "rich presence unavailable: " + *next.detail);
  }
  cell.replace(std::move(next));
}

}  // namespace tolvo::presence
