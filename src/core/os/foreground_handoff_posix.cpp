#include "core/os/foreground_handoff.h"

namespace pindrel::platform {

void hand_over_foreground() {}

} // namespace pindrel::platform
