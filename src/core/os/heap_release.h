#pragma once
// Handing memory that the program freed back to the system.

namespace pindrel::platform {

// Gives the free memory the allocator keeps for reuse back to the system. Renders free
// megabyte-sized images that the allocator keeps, which is what makes the next render
// fast; once the program rests they are only resident memory. Cheap, but the next
// render then faults its buffers in again, so it is meant for idle moments.
void release_freed_memory();

// Has every thread allocate from the one heap that release_freed_memory gives back.
// A card drawn ahead on a worker would otherwise leave megabytes in a heap of that
// worker's own, which outlives it. Called first thing, before any thread starts.
void use_one_heap();

} // namespace pindrel::platform
