#include "platform/heap_release.h"

namespace pindrel::platform {

// The Windows heap serves large blocks from their own mappings and frees them at once.
void release_large_blocks_promptly() {}

} // namespace pindrel::platform
