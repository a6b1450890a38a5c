#pragma once
// Handing memory that the program freed back to the system.

namespace pindrel::platform {

// Gives the free memory the allocator keeps for reuse back to the system. Renders free
// megabyte-sized images that the allocator keeps, which is what makes the next render
// fast; once the program rests they are only resident memory. Cheap, but the next
// render then faults its buffers in again, so it is meant for idle moments.
void release_freed_memory();

// Has the threads allocate from three heaps at most: the main thread's, and one for each
// of the two warm-up threads that run beside the toolkit's start, so that none of them
// waits for another's lock there (with one heap for all, the toolkit's start took 1 ms,
// a sixth, longer). Workers that come later take these heaps over from the warm-up
// threads, so a card drawn ahead leaves its freed megabytes in one that
// release_freed_memory gives back, never in a new heap of its own that outlives it.
// Called first thing, before any thread starts.
void bound_heaps();

} // namespace pindrel::platform
