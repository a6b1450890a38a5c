#include "platform/bus_warmup.h"

namespace pindrel::platform {

// Windows has no session bus: its screen readers reach the program through the system.
BusWarmup::BusWarmup() = default;

} // namespace pindrel::platform
