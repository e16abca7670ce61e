/*
 * Forwards to glibc's malloc tuning calls and ignores their results.
 */
#include "platform/base/heap.hpp"

#include <malloc.h>

namespace tolvo {

void give_back_free_heap() { ::malloc_trim(0); }

void limit_heap_arenas(int count) { ::mallopt(M_ARENA_MAX, count); }

}  // namespace tolvo
