// The C heap of this process.
#pragma once

namespace tolvo {

// Hands the free memory the C allocator keeps back to the system, in every thread's arena. Threads that
// worked on large buffers (a capture's images) otherwise keep their freed pages for good. Takes a few
// milliseconds; call it where nothing waits on it.
void give_back_free_heap();

// At most `count` heaps for all threads. The C allocator gives busy threads heaps of their own, up to eight
// per processor, and each keeps what its thread once freed; a program whose threads mostly wait does better
// sharing a few. Call before threads start.
void limit_heap_arenas(int count);

}  // namespace tolvo
