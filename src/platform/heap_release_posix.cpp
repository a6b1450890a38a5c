#include "platform/heap_release.h"

#include <malloc.h>

namespace pindrel::platform {

namespace {
// Blocks from this size on are mapped on their own and unmapped when freed; the free
// top of the heap beyond it is trimmed. Fixed values also stop the allocator from
// raising both after the first freed image, which made it keep several megabytes.
constexpr int LARGE_BLOCK = 256 * 1024;
} // namespace

void release_large_blocks_promptly() {
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
    mallopt(M_TRIM_THRESHOLD, LARGE_BLOCK);
}

} // namespace pindrel::platform
