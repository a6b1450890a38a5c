#pragma once
// How the process's allocator hands freed memory back to the system.

namespace pindrel::platform {

// From now on, freed large blocks (card images are megabytes each) go back to the system
// at once rather than being kept for reuse, so a resting program holds only what it
// uses. Where the allocator already does so, nothing happens.
void release_large_blocks_promptly();

} // namespace pindrel::platform
