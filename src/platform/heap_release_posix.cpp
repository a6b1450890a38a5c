/*
 * Trims the glibc heap, with no spare kept at its top.
 */
#include "platform/heap_release.h"

#include <malloc.h>

namespace pindrel::platform {

void release_freed_memory() {
    malloc_trim(0);
}

} // namespace pindrel::platform
