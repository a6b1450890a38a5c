#pragma once
// Handing memory that the program freed back to the system.

namespace pindrel::platform {

// Gives the free memory the allocator keeps for reuse back to the system. Renders free
// megabyte-sized images that the allocator keeps, which is what makes the next render
// fast; once the program rests they are only resident memory. Cheap, but the next
// render then faults its buffers in again, so it is meant for idle moments.
void release_freed_memory();

} // namespace pindrel::platform
