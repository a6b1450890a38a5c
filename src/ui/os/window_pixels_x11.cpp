/*
 * Answers unconditionally that a window is redrawn when it is exposed.
 */
#include "core/os/window_pixels.h"

namespace pindrel::platform {

bool window_redrawn_on_expose() {
    return true;
}

} // namespace pindrel::platform
