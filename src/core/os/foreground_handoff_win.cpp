#include "core/os/foreground_handoff.h"

#include <windows.h>

namespace pindrel::platform {

void hand_over_foreground() {
    // Refused when this process has no such right itself (started from the background):
    // the running program then asks as it would anyway.
    AllowSetForegroundWindow(ASFW_ANY);
}

} // namespace pindrel::platform
