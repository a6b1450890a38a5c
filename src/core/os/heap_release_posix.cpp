#include "core/os/heap_release.h"

#include <malloc.h>

namespace pindrel::platform {

void release_freed_memory() {
    malloc_trim(0);
}

void bound_heaps() {
    // The main thread's heap and those of the font and the display warm-ups.
    constexpr int HEAPS = 3;
    mallopt(M_ARENA_MAX, HEAPS);
}

} // namespace pindrel::platform
