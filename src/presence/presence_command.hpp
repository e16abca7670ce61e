// The messages on the presence channel.
#pragma once

#include <variant>

#include "src/presence/presence_update.hpp"

namespace tolvo::presence {

// Equality compares which message is held first, then its content: two Sets match only when their
// updates do, while any two Clears match.
struct PresenceCommand {
  struct Set {
    PresenceUpdate update;  // already cleaned
    bool operator==(const Set&) const = default;
  };
  struct Clear {
    bool operator==(const Clear&) const = default;
  };
  struct Refresh {
    bool operator==(const Refresh&) const = default;
  };

  std::variant<Set, Clear, Refresh> message;

  bool operator==(const PresenceCommand&) const = default;
};

}  // namespace tolvo::presence
