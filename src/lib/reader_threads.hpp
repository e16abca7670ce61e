// The threads the name reader's networks run on. The game runs beside the program, so a read takes half the
// processors (at least 1, at most 4, beyond which a read of a few names gains little) and idle threads sleep
// instead of spinning.
#pragma once

#include "platform/nn/thread_team.hpp"

namespace tolvo {

nn::ThreadTeam reader_thread_team(unsigned processors);

}  // namespace tolvo
