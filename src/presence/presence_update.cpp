/*
 * Puts a length check on arrays in front of the record codec for a presence update, and writes
 * through the same record form.
 */
#include "src/presence/presence_update.hpp"

namespace tolvo::json {

using presence::PresenceUpdate;
using presence::detail::PresenceUpdateRecord;

Decoded<PresenceUpdate> Codec<PresenceUpdate>::decode(const Value& value) {
  constexpr std::size_t field_count = 4;
  // Three values end here with "invalid length 3, expected struct PresenceUpdate with 4 elements";
  // other input goes on to the record codec.
  if (value.is_array() && value.size() < field_count) {
    return Err{"invalid length " + std::to_string(value.size()) + ", expected struct PresenceUpdate with " +
               std::to_string(field_count) + " elements"};
  }
  auto record = Codec<PresenceUpdateRecord>::decode(value);
  if (!record) return Err{std::move(record).error()};
  return PresenceUpdate(std::move(*record));
}

void Codec<PresenceUpdate>::encode(Writer& writer, const PresenceUpdate& update) {
  Codec<PresenceUpdateRecord>::encode(writer, PresenceUpdateRecord{update});
}

}  // namespace tolvo::json
