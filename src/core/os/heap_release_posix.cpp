#include "core/os/heap_release.h"

#include <malloc.h>

namespace pindrel::platform {

void release_freed_memory() {
    malloc_trim(0);
}

void use_one_heap() {
    mallopt(M_ARENA_MAX, 1);
}

} // namespace pindrel::platform
