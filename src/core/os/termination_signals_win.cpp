#include "core/os/termination_signals.h"

namespace pindrel::platform {

// The end of a Windows session reaches the program as a session-manager request.
int watch_termination_signals() {
    return -1;
}

int take_termination_signals(int) {
    return 0;
}

} // namespace pindrel::platform
