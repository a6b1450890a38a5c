#include "core/os/session_bus.h"

namespace pindrel::platform {

// Windows programs find no session bus, and Qt looks for none.
void forgo_failing_bus_launch() {}

} // namespace pindrel::platform
