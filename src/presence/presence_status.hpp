// How the presence stands, as the status snapshot reports it. The presence thread is the only writer.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/base/rw_cell.hpp"
#include "platform/json/codec.hpp"

namespace tolvo::presence {

inline constexpr std::string_view presence_log_target = "tolvo_ondel_lib::presence";

enum class PresenceStatusKind { off = 0, connecting = 1, showing = 2, unavailable = 3 };

struct PresenceStatus {
  PresenceStatusKind status = PresenceStatusKind::off;
  std::optional<std::string> detail;  // the failure text; only with unavailable

  bool operator==(const PresenceStatus&) const = default;
};

using PresenceStatusCell = RwCell<PresenceStatus>;

// Stores the status unless it is unchanged; a change to showing or unavailable is logged.
void set_status(PresenceStatusCell& cell, PresenceStatusKind kind, std::optional<std::string> detail);

}  // namespace tolvo::presence

template <>
struct tolvo::json::EnumNames<tolvo::presence::PresenceStatusKind> {
  static constexpr std::array<std::string_view, 4> names = {"off", "connecting", "showing", "unavailable"};
};

// Written as {"status": ..., "detail": text or null}.
template <>
struct tolvo::json::Record<tolvo::presence::PresenceStatus> {
  static constexpr std::string_view name = "PresenceStatus";
  static auto fields() {
    using tolvo::presence::PresenceStatus;
    return std::make_tuple(required("status", &PresenceStatus::status), optional("detail", &PresenceStatus::detail));
  }
};
