// The C heap of this process.
#pragma once

namespace tolvo {

// Hands the free memory the C allocator keeps back to the system, in every thread's arena. Threads that
// worked on large buffers (a capture's images) otherwise keep their freed pages for good. Takes a few
// milliseconds; call it where nothing waits on it.
void give_back_free_heap();

}  // namespace tolvo
