/*
 * Doubles the delay per failure in a row: 1000, 2000 up to 32000, then 60000.
 */
#include "core/store/save_retry.h"

namespace pindrel {

int SaveRetry::failed() {
    int delay = FIRST_DELAY_MS;
    for (int i = 0; i < _failures && delay < LONGEST_DELAY_MS; ++i)
        delay *= 2;
    ++_failures;
    return delay < LONGEST_DELAY_MS ? delay : LONGEST_DELAY_MS;
}

} // namespace pindrel
