#include "core/os/heap_release.h"

namespace pindrel::platform {

// The Windows heap serves large blocks from their own mappings and frees them at once.
void release_freed_memory() {}

// All threads share the process heap already.
void use_one_heap() {}

} // namespace pindrel::platform
