// Processes of this machine by id.
#pragma once

#include <cstdint>

namespace tolvo {

std::int64_t current_process_id();

// Whether a process of that id exists now (one of another user included); false for ids that cannot be.
bool process_exists(std::int64_t id);

}  // namespace tolvo
