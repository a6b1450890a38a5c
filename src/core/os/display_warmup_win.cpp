#include "core/os/display_warmup.h"

namespace pindrel::platform {

// Windows has no connection to open: its window calls go straight to the system.
DisplayWarmup::DisplayWarmup() = default;
DisplayWarmup::~DisplayWarmup() = default;

} // namespace pindrel::platform
