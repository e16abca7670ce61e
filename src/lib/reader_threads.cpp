/*
 * Halves the processor count within bounds: 1 gives 1, 6 gives 3, 16 gives 4.
 */
#include "src/lib/reader_threads.hpp"

#include <algorithm>

namespace tolvo {

nn::ThreadTeam reader_thread_team(unsigned processors) { return {std::clamp(processors / 2, 1u, 4u), true}; }

}  // namespace tolvo
