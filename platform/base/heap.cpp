#include "platform/base/heap.hpp"

#include <malloc.h>

namespace tolvo {

void give_back_free_heap() { ::malloc_trim(0); }

}  // namespace tolvo
