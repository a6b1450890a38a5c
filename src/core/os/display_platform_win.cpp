#include "core/os/display_platform.h"

namespace pindrel::platform {

// Windows has one display system.
bool prefer_x11_display() {
    return false;
}

} // namespace pindrel::platform
